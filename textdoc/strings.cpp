// String helpers (placeholder).

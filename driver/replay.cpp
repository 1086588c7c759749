/*
 * Flattens the state a scene carries from frame to frame into three lists, and copies it back to
 * return to an earlier frame. BeginReplay comes first, NoteFrame then adds checkpoints as frames
 * run, and RewindTo restores one and tells the caller where to run on from. Saving and restoring
 * must walk the tree in the same order, as the lists hold no object boundaries.
 */
#include "driver/replay.h"

#include <algorithm>
#include <cstddef>

namespace driver {
namespace {

uint64_t StateBytes(const SceneState& s) {
    return uint64_t(s.Orders.size()) * sizeof(scene::Face*) +
           uint64_t(s.Particles.size()) * sizeof(scene::ParticleState) +
           uint64_t(s.Velocities.size()) * sizeof(scene::Vec3);
}

}  // namespace

void SaveState(scene::SceneObject& root, SceneState& state) {
    state.Orders.clear();
    state.Particles.clear();
    state.Velocities.clear();
    scene::ForEachObject(root, [&](scene::SceneObject& obj) {
        state.Orders.insert(state.Orders.end(), obj.FaceOrder.begin(), obj.FaceOrder.end());
        for (scene::Face* f = obj.Faces.Head; f; f = f->Next) {
            if (f->Kind != scene::FacePixelCylinder || !f->Cylinder) continue;
            const scene::CylinderData& c = *f->Cylinder;
            state.Particles.insert(state.Particles.end(), c.Particles.begin(), c.Particles.end());
            state.Velocities.insert(state.Velocities.end(), c.Velocities.begin(), c.Velocities.end());
        }
    });
}

// Running offsets take the place of stored sizes, so each object's lists must be as long as when
// saved; copy_n checks no bounds.
void RestoreState(scene::SceneObject& root, const SceneState& state) {
    size_t order = 0, particle = 0, velocity = 0;
    scene::ForEachObject(root, [&](scene::SceneObject& obj) {
        std::copy_n(state.Orders.begin() + std::ptrdiff_t(order), obj.FaceOrder.size(), obj.FaceOrder.begin());
        order += obj.FaceOrder.size();
        for (scene::Face* f = obj.Faces.Head; f; f = f->Next) {
            if (f->Kind != scene::FacePixelCylinder || !f->Cylinder) continue;
            scene::CylinderData& c = *f->Cylinder;
            std::copy_n(state.Particles.begin() + std::ptrdiff_t(particle), c.Particles.size(), c.Particles.begin());
            particle += c.Particles.size();
            std::copy_n(state.Velocities.begin() + std::ptrdiff_t(velocity), c.Velocities.size(), c.Velocities.begin());
            velocity += c.Velocities.size();
        }
    });
}

void BeginReplay(Replay& replay, scene::SceneObject& root) {
    SaveState(root, replay.Start);
    // Old checkpoints hold Face pointers into the tree they were saved from, so they must not
    // outlive a change of root.
    replay.Checkpoints.clear();
    replay.Spacing = 64;
}

void NoteFrame(Replay& replay, scene::SceneObject& root, uint16_t frame) {
    if (frame == 0 || frame % replay.Spacing != 0) return;
    // After a rewind the same frames run again; skipping them keeps the list ascending without
    // duplicates.
    if (!replay.Checkpoints.empty() && replay.Checkpoints.back().Frame >= frame) return;  // kept already
    const uint64_t each = StateBytes(replay.Start);
    // Thinning repeats until one more state fits: with 64, 128, 192 and 256 kept, Spacing becomes
    // 128 and 128 and 256 stay.
    while (each * (replay.Checkpoints.size() + 1) > CheckpointBytes) {
        if (replay.Checkpoints.empty()) return;  // a state too large to keep even once
        std::vector<Checkpoint> kept;
        replay.Spacing *= 2;
        for (Checkpoint& c : replay.Checkpoints)
            if (c.Frame % replay.Spacing == 0) kept.push_back(std::move(c));
        replay.Checkpoints = std::move(kept);
        // The doubled Spacing may rule out this frame too, as 320 with 128.
        if (frame % replay.Spacing != 0) return;
    }
    replay.Checkpoints.push_back(Checkpoint{frame, {}});
    SaveState(root, replay.Checkpoints.back().State);
}

uint16_t RewindTo(Replay& replay, scene::SceneObject& root, uint16_t target) {
    // Searching from the end finds the nearest first: of 64, 128 and 192, target 150 gives 128.
    for (size_t i = replay.Checkpoints.size(); i-- > 0;) {
        if (replay.Checkpoints[i].Frame <= target) {
            RestoreState(root, replay.Checkpoints[i].State);
            return replay.Checkpoints[i].Frame;
        }
    }
    RestoreState(root, replay.Start);
    return 0;
}

}  // namespace driver

// import_error.h — why an import cannot go on: one message for the user.
#pragma once
#include <string>

namespace shpimport {

struct ImportError {
    std::string Message;   // "model.glb: accessor 3 reaches past its buffer"
};

}  // namespace shpimport

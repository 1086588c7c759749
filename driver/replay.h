// replay.h — going back to an earlier frame.
//
// What a frame leaves behind for the next is the state of the particles
// (position and velocity) and the order of the faces (the sort starts from
// the last frame's order); everything else is rebuilt from the model.  A
// SceneState holds exactly that.  The Replay keeps the state of the scene as
// loaded (before frame 0) and, while the scene runs from there, the state
// before every Spacing-th frame, so that reaching frame k again runs at most
// Spacing frames.  The checkpoints together stay below CheckpointBytes: when
// they would pass it, every second one goes and Spacing doubles.
#pragma once
#include <cstdint>
#include <vector>

#include "scene/model.h"

namespace driver {

struct SceneState {
    std::vector<scene::Face*> Orders;  // every object's FaceOrder, objects in a fixed walk order
    std::vector<scene::ParticleState> Particles;
    std::vector<scene::Vec3> Velocities;
};

void SaveState(scene::SceneObject& root, SceneState& state);
// root must be the tree the state was saved from.
void RestoreState(scene::SceneObject& root, const SceneState& state);

constexpr uint64_t CheckpointBytes = uint64_t(64) << 20;

struct Checkpoint {
    uint16_t Frame;  // the state before this frame
    SceneState State;
};

struct Replay {
    SceneState Start;
    std::vector<Checkpoint> Checkpoints;  // ascending frames, multiples of Spacing
    uint32_t Spacing = 64;
};

// Starts over with root as it is now, before frame 0 (just loaded).
void BeginReplay(Replay& replay, scene::SceneObject& root);
// To be called before frame `frame` runs, while the scene's state is the
// one that running frames 0 .. frame-1 from the start gives; keeps a
// checkpoint when one is due.
void NoteFrame(Replay& replay, scene::SceneObject& root, uint16_t frame);
// Puts root into a state from which running frames up to target - 1 gives
// the state before target (the nearest checkpoint at or below target, else
// the start) and returns the frame to run from.
uint16_t RewindTo(Replay& replay, scene::SceneObject& root, uint16_t target);

}  // namespace driver

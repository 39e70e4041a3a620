#pragma once

#include <string>

namespace kazestudio {

class FrameData;
class MovementBoneData;
struct DataReadContext;

// Steps the three armature file readers share.
namespace armaturereading {

// The integer part of `value`, held within int's range; 0 for NaN.
int clampedInt(double value);

// Walking a track from its last keyframe back to its second, moves each predecessor's skews by
// a whole turn where the step to its successor exceeds half a turn, so that tweens turn the
// short way.
void unwrapSkews(MovementBoneData& track);
// Appends a copy of the last keyframe starting at the track's end. Nothing for an empty track.
void appendClosingFrame(MovementBoneData& track);
// JSON and binary files: appends the keyframe to the track (taking over the reader's reference).
// Below the relative version files store durations: the keyframe starts where the track ends
// so far, and the track grows by its duration.
void addFrame(MovementBoneData& track, FrameData* frame, float dataVersion);
// JSON and binary files, after a track's keyframes: the skews unwrapped below the unwrapped
// version, and a closing keyframe below the relative version.
void finishTrack(MovementBoneData& track, float dataVersion);
// The sprite sheet a file names ("sheets/hero.png"): its plist and image beside each other,
// inside the file's folder, loaded when the data manager asks for sheets. A name that leaves
// the folder is logged and skipped.
void loadSpriteSheet(const std::string& sheet, const DataReadContext& context);
// The particle file a display names, inside the file's folder; empty (after a log line) for a
// name that leaves it.
std::string particleFilePath(const std::string& name, const DataReadContext& context);

} // namespace armaturereading

} // namespace kazestudio

#pragma once

#include <cstdint>
#include <string>

namespace kaze {
class FileReading;
} // namespace kaze

namespace kazestudio {

class ArmatureData;
class BoneData;
class FrameData;
class MovementBoneData;
struct DataReadContext;

// Steps the three armature file readers share.
namespace armaturereading {

// How many armatures deep an armature may be shown as the display of a bone of another
// (each level builds, updates and draws the next one inside its own call): deeper ones are
// not made, with a log line.
constexpr int kMaxArmatureNesting = 64;

// What one armature data file may make. Each record costs a hundred bytes or more for a few
// bytes of file, and each bone of an armature made from it some kilobytes, so that without a
// bound a file of a few megabytes could take gigabytes (and an armature of a million bones
// seconds a frame). Past these counts the rest of that kind is left out with what it holds, and
// the file's reading says each kind cut once ("armature file: <file>: more than ..."). A count
// holds what the file makes, the closing keyframes the readers add to tracks among them. The
// counts lie far above what the editor writes for a character: tens of bones and movements,
// tens to hundreds of keyframes a track.
enum class FileCap
{
    ARMATURES,
    ARMATURE_BONES, // bones of one armature
    BONES,
    DISPLAYS,
    ANIMATIONS,
    MOVEMENTS,
    TRACKS,
    TRACK_FRAMES, // keyframes of one track
    FRAMES,
    EASING_PARAMETERS,
    TEXTURES,
    CONTOURS,
    VERTICES,
    SPRITE_SHEETS,
    COUNT,
};

struct FileCapRow
{
    // What is counted, as the log line says it.
    const char* what;
    int64_t most;
};

// One row per cap, in the order of FileCap.
inline constexpr FileCapRow kFileCaps[] = {
    {"armatures", 1024},
    {"bones in one armature", 4096},
    {"bones", 16384},
    {"displays", 16384},
    {"animations", 1024},
    {"movements", 4096},
    {"movement tracks", 16384},
    {"keyframes in one track", 16384},
    {"keyframes", 262144},
    {"easing parameters", 65536},
    {"textures", 16384},
    {"contours", 16384},
    {"contour vertices", 262144},
    {"sprite sheets", 1024},
};
static_assert(sizeof(kFileCaps) / sizeof(kFileCaps[0]) == static_cast<size_t>(FileCap::COUNT), "one row per cap");

constexpr int64_t mostOf(FileCap cap)
{
    return kFileCaps[static_cast<size_t>(cap)].most;
}

// What one file has made so far, against kFileCaps.
class FileBudget
{
public:
    explicit FileBudget(kaze::FileReading& reading)
        : _reading(reading)
    {
    }

    // Whether one more of a kind counted over the whole file may be made (and counts it); false
    // once the file has made its count.
    bool take(FileCap cap);
    // Whether one more may join a record that holds `held` already (the bones of an armature,
    // the keyframes of a track).
    bool room(FileCap cap, int64_t held);

private:
    // Tells the file's reading that the kind was cut.
    void cut(FileCap cap);

    kaze::FileReading& _reading;
    int64_t _made[static_cast<size_t>(FileCap::COUNT)] = {};
    uint32_t _said = 0;
};

// The name armature data files are refused under: "armature file: <file> is refused: ...".
inline constexpr const char* kReaderName = "armature file";

// Decode one file's text (its reading made by the entry point, naming the same file as the
// context): what cannot be used refuses the file or is left out through `reading`.
void readXmlFile(const std::string& text, DataReadContext& context, kaze::FileReading& reading);
void readJsonFile(const std::string& text, DataReadContext& context, kaze::FileReading& reading);
void readBinaryFile(const std::string& bytes, DataReadContext& context, kaze::FileReading& reading);

// The integer part of `value`, held within int's range; 0 for NaN.
int clampedInt(double value);

// Appends the bone to the armature (taking over the reader's reference). A bone of a name the
// armature holds already replaces the earlier one in its place, and the file says so.
void addBone(ArmatureData& armature, BoneData* bone, kaze::FileReading& reading);
// After an armature's bones: says what the armature will do with a bone whose parent cannot be
// its parent (one that is its own, one not among the armature's bones, one that leads back to the
// bone through other bones), each kind once for the file. An armature built from it leaves such
// a bone without a parent bone (of a loop of parents, one bone). Time and memory in proportion
// to the bones.
void sayBoneParents(const ArmatureData& armature, kaze::FileReading& reading);

// Walking a track from its last keyframe back to its second, moves each predecessor's skews by
// a whole turn where the step to its successor exceeds half a turn, so that tweens turn the
// short way.
void unwrapSkews(MovementBoneData& track);
// Appends a copy of the last keyframe starting at the track's end. Nothing for an empty track;
// the closing keyframe counts as one of the track's and the file's, and is left out (with the
// cap's line) when either has made its count.
void appendClosingFrame(MovementBoneData& track, FileBudget& budget);
// JSON and binary files: appends the keyframe to the track (taking over the reader's reference).
// Below the relative version files store durations: the keyframe starts where the track ends
// so far, and the track grows by its duration.
void addFrame(MovementBoneData& track, FrameData* frame, float dataVersion);
// Whether one more keyframe may join the track, in the track's and the file's counts.
bool roomForFrame(const MovementBoneData& track, FileBudget& budget);
// JSON and binary files, after a track's keyframes: the skews unwrapped below the unwrapped
// version, and a closing keyframe below the relative version.
void finishTrack(MovementBoneData& track, float dataVersion, FileBudget& budget);
// The sprite sheet a file names ("sheets/hero.png"): its plist and image beside each other,
// inside the file's folder, loaded when the data manager asks for sheets. A name that leaves
// the folder is logged, left out of the file's reading and skipped.
void loadSpriteSheet(const std::string& sheet, const DataReadContext& context, FileBudget& budget,
                     kaze::FileReading& reading);
// The particle file a display names, inside the file's folder; empty (after a log line, and
// left out of the file's reading) for a name that leaves it.
std::string particleFilePath(const std::string& name, const DataReadContext& context, kaze::FileReading& reading);

} // namespace armaturereading

} // namespace kazestudio

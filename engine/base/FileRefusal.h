#pragma once

#include <string>
#include <vector>

namespace kaze {

// How every reader of outside files refuses one (images, property lists, sprite sheets, fonts,
// particles, tile maps, layouts, armatures, component descriptions): the reading of one file is a
// FileReading, made at the reader's entry point and handed down to whatever reads the file's
// parts. What the parts find wrong goes into it; when the entry point ends, the refusal is said
// once, in one log line naming the reader, the file and the reason, and kept as the reason the
// caller can ask for (lastFileRefusal), as SDL keeps a failure's reason for its caller.

// Why a file was refused.
struct FileRefusal
{
    std::string reader; // who refused it: "Image", "TMX map", "GUIReader", ...
    std::string file;   // the file as it was named to the reader
    std::string reason; // in words: "it is not a PNG, JPEG, ... file", "it names no page image"
    // The file was taken all the same, and the reason names a part of it left out.
    bool taken = false;

    bool empty() const { return reason.empty(); }
    // "<reader>: <file> is refused: <reason>", or "<reader>: <file>: <reason>" for a file that
    // was taken with a part left out; the file's name made safe to show.
    std::string message() const;
};

// One reading of one file, for as long as the reader's entry point runs. Readings nest (a layout
// reads its sprite sheets, a sprite sheet its image): the reading of another file says its own
// refusal, while a reading of the same file inside another (an entry point calling another entry
// point for the same file) hands its refusal to the outer one, so that one failure is said once.
// A reading belongs to the thread that made it.
class FileReading
{
public:
    FileReading(std::string reader, std::string file);
    // Says the refusal, if any, and the cuts, each once (see above).
    ~FileReading();
    FileReading(const FileReading&) = delete;
    FileReading& operator=(const FileReading&) = delete;

    // Refuses the file. The first reason stays; a later one adds nothing. Answers false, so that
    // a reader can end with `return reading.refuse("...")`.
    bool refuse(std::string reason);
    // A cap, or a part refused on its own (a file name leading out of the file's folder, a part
    // that is damaged), left part of the file out (`what`: "widgets past the 65,536th are left
    // out"); the file is still taken. Said once per text, naming the file, when the reading ends;
    // a reading of the same file inside another hands its cuts to the outer one, as it does its
    // refusal. A cut whose text becomes the refusal's reason (the part left out made the file
    // unusable) is said once, as the refusal.
    void cut(std::string what);
    // The same for a reason or a cut that the part which found it has already said in a line of
    // its own (a cap's line, a file name refused by pathInsideFolder): kept for the caller as
    // refuse and cut keep theirs, and handed to an outer reading of the same file, never said
    // again.
    bool refuseSaid(std::string reason);
    void cutSaid(std::string what);
    // For an entry point that makes nodes from the file: true on the main thread; elsewhere
    // refuses the file, saying that it belongs on the main thread, and answers false.
    bool requireMainThread();

    bool refused() const { return !_refusal.empty(); }
    const FileRefusal& refusal() const { return _refusal; }
    const std::string& reader() const { return _refusal.reader; }
    const std::string& file() const { return _refusal.file; }

private:
    FileRefusal _refusal;
    std::vector<std::string> _cuts;
    // The texts among the refusal and the cuts that were said already.
    std::vector<std::string> _said;
    FileReading* _outer;

    bool wasSaid(const std::string& text) const;
};

// The refusal said last on this thread: the reason of the last failed load, for its caller, or,
// after a load that took its file but left part of it out, the first thing it left out (a
// reading that ends with cuts and no refusal keeps its first cut as the reason). A reading that
// starts with no other around it empties it, so that after a failed load it names that load's
// file (or is empty when the load failed without reading any file).
const FileRefusal& lastFileRefusal();

} // namespace kaze

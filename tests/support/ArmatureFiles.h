#pragma once

// Armature data files made on the spot, since nobody here has the editor that writes them: one
// tree of keys written as JSON text or as a binary ".csb" file (the project's own writer), and
// XML text. Shared by the armature tests, the benchmarks and the fuzzers' seed corpus.

#include "CsbWriter.h"

#include <string>
#include <vector>

namespace armaturefiles {

// A JSON-like value whose members keep their order: the binary form reads some objects by
// position.
struct Tree
{
    enum Kind
    {
        OBJECT,
        ARRAY,
        NUMBER,
        TEXT,
        BOOL,
    };
    Kind kind = OBJECT;
    std::string key;
    // A number's or text's value; a boolean's "1" or "0".
    std::string value;
    std::vector<Tree> children;
};

Tree object(const std::string& key, std::vector<Tree> members);
Tree array(const std::string& key, std::vector<Tree> elements);
Tree number(const std::string& key, double value);
Tree text(const std::string& key, const std::string& value);
Tree boolean(const std::string& key, bool value);

std::string toJson(const Tree& tree);
std::vector<unsigned char> toCsb(const Tree& tree);
std::string toCsbText(const Tree& tree);

// An armature object whose children 1 to 3 are the version, the name and the bones, as the
// binary form reads them.
Tree armature(const std::string& name, double version, std::vector<Tree> bones);
// A sprite display: its name, type 0 and one skin.
Tree spriteDisplay(const std::string& name, std::vector<Tree> skin);

// A file of `bones` bones in a chain of fives (every fifth bone starts a new chain), each with
// one sprite display "part<i>.png", and one looping movement "walk" of `frames` keyframes per
// bone: in the JSON key tree (data version 0.3, colour objects below 1.1) and as XML.
Tree chainArmature(const std::string& name, int bones, int frames);
std::string chainArmatureXml(const std::string& name, int bones, int frames);

} // namespace armaturefiles

/*
 * Opens FreeType faces from resource font files or from fonts that fontconfig finds, and hands out
 * KZFont objects, each pairing one face with a size. A process-wide FontLibrary owns every face
 * and caches name, default and per-character lookups, including the ones that found nothing. Its
 * one mutex is held by every public entry point around each FreeType or fontconfig call. Kept
 * faces are closed only when the library is destroyed at exit, so the Face pointers held by KZFont
 * and Glyph stay valid. Metrics, advances and kerning are read in font units and scaled by size /
 * unitsPerEm; only renderGlyph sets a pixel size on the shared face, under the lock.
 */
#include "platform/freetype/KZFont.h"

#include "base/Data.h"
#include "base/FileRefusal.h"
#include "platform/FileUtils.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <cmath>
#include <map>
#include <mutex>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>

namespace kaze {

// Metrics are copied from the FT_Face when it is kept and are in font units; multiplied by a size
// and divided by unitsPerEm they give pixels.
struct KZFont::Face
{
    // Owned by FontLibrary and closed with FT_Done_Face in its destructor.
    FT_Face ft = nullptr;
    // The bytes of a face read through FileUtils; FreeType reads them for the face's life.
    Data bytes;
    std::string family;
    // Never 0 for a kept face, because usable() rejects faces without units per em, so KZFont's
    // divisions by it cannot divide by zero.
    float unitsPerEm = 1;
    float ascender = 0;
    float lineHeight = 0;
};

namespace {

// FreeType and fontconfig state shared by every font: the library, the open faces (by file and
// face index) and what names and characters resolved to. FreeType objects are not
// thread-safe, so every use goes through the one mutex.
class FontLibrary
{
public:
    // A function-local static, built once on first use even with several threads, and destroyed at
    // exit, which closes every kept face.
    static FontLibrary& get()
    {
        static FontLibrary library;
        return library;
    }

    // Must be held around every call below and around any FreeType use of a kept face.
    std::mutex mutex;

    FT_Library ft() const { return _ft; }

    // The face of a font file among the resources (the reading's file), read through
    // FileUtils; null when the file gives none, the file then refused in the reading. Text is
    // drawn again at each change of it: what a file is refused for is said the first time
    // only, for the process, and kept for the caller every time.
    const KZFont::Face* resourceFace(FileReading& reading)
    {
        const std::string& path = reading.file();
        // Resource files are always opened at face index 0. A refused file is never kept, so a
        // later call reads and tries it again.
        auto found = _faces.find(faceKey(path, 0));
        if (found != _faces.end())
            return found->second.get();
        // Null only when FT_Init_FreeType failed in the constructor.
        if (_ft == nullptr)
            return refuse(reading, "FreeType cannot be started");
        auto face = std::make_unique<KZFont::Face>();
        FileUtils* files = FileUtils::getInstance();
        face->bytes = files->getDataFromFile(path);
        if (face->bytes.isNull())
            return refuse(reading, files->whyUnreadable(path));
        const FT_Error error =
            FT_New_Memory_Face(_ft, face->bytes.getBytes(), FT_Long(face->bytes.getSize()), 0, &face->ft);
        if (error != 0)
            return refuse(reading, "FreeType makes no face of it (error " + std::to_string(error) + ")");
        // usable() has already closed the face, so dropping the Face here leaves no FreeType
        // object open.
        if (!usable(face->ft))
            return refuse(reading, "it holds no scalable font");
        return keep(faceKey(path, 0), std::move(face));
    }

    // The face of an installed font file, opened in place; null when FreeType makes no usable
    // face of it.
    const KZFont::Face* installedFileFace(const std::string& path, int index)
    {
        // Installed faces are keyed by path and index, so a file reached by name, as the default
        // or as a fallback is opened only once.
        auto found = _faces.find(faceKey(path, index));
        if (found != _faces.end())
            return found->second.get();
        if (_ft == nullptr)
            return nullptr;
        auto face = std::make_unique<KZFont::Face>();
        // Nothing is cached on failure, so a later call tries to open the file again.
        if (FT_New_Face(_ft, path.c_str(), index, &face->ft) != 0 || !usable(face->ft))
            return nullptr;
        return keep(faceKey(path, index), std::move(face));
    }

    // A face fontconfig names for `name`, or null; remembered either way.
    const KZFont::Face* installedFace(const std::string& name)
    {
        // Names are cached even when they resolved to null, so fontconfig is asked about each name
        // only once.
        auto found = _byName.find(name);
        if (found != _byName.end())
            return found->second;
        const KZFont::Face* face = nullptr;
        if (startFontconfig()) {
            std::string path;
            int index = 0;
            // The family is tried first; then every installed font's full and PostScript names are
            // scanned.
            if (matchFamily(name, path, index) || matchFullOrPostScriptName(name, path, index))
                face = installedFileFace(path, index);
        }
        _byName.emplace(name, face);
        return face;
    }

    // Unlike installedFace, accepts fontconfig's substitute through bestMatch as a last resort. It
    // caches nothing and needs no FreeType, so fontconfig runs on every call.
    bool installedFile(const std::string& name, std::string& path, int& index)
    {
        return startFontconfig()
               && (matchFamily(name, path, index) || matchFullOrPostScriptName(name, path, index)
                   || bestMatch(name.c_str(), nullptr, path, index));
    }

    const KZFont::Face* defaultSansFace()
    {
        // The lookup happens once; a null result is kept like any other.
        if (!_defaultSansLooked) {
            _defaultSansLooked = true;
            std::string path;
            int index = 0;
            if (startFontconfig() && bestMatch("sans-serif", nullptr, path, index))
                _defaultSans = installedFileFace(path, index);
        }
        return _defaultSans;
    }

    // An installed face that has a glyph for `c`, or null.
    const KZFont::Face* fallbackFace(char32_t c)
    {
        // Cached per character, null included, so a character that no font has costs one
        // fontconfig query.
        auto found = _fallbacks.find(c);
        if (found != _fallbacks.end())
            return found->second;
        const KZFont::Face* face = nullptr;
        std::string path;
        int index = 0;
        if (startFontconfig() && bestMatch("sans-serif", &c, path, index)) {
            face = installedFileFace(path, index);
            // bestMatch already checked fontconfig's charset; FreeType's own character map must
            // agree too, or the fallback is null.
            if (face != nullptr && FT_Get_Char_Index(face->ft, c) == 0)
                face = nullptr;
        }
        _fallbacks.emplace(c, face);
        return face;
    }

private:
    FontLibrary()
    {
        // On failure _ft stays null, and every face lookup then returns null.
        if (FT_Init_FreeType(&_ft) != 0)
            _ft = nullptr;
    }

    ~FontLibrary()
    {
        for (auto& entry : _faces)
            FT_Done_Face(entry.second->ft);
        _faces.clear();
        if (_ft != nullptr)
            FT_Done_FreeType(_ft);
    }

    // For example, "/f/a.ttc" with index 2 gives "/f/a.ttc#2".
    static std::string faceKey(const std::string& path, int index) { return path + "#" + std::to_string(index); }

    // A scalable face with its units, or none: a face that is not is let go.
    static bool usable(FT_Face& face)
    {
        if (FT_IS_SCALABLE(face) && face->units_per_EM != 0)
            return true;
        FT_Done_Face(face);
        face = nullptr;
        return false;
    }

    const KZFont::Face* keep(const std::string& key, std::unique_ptr<KZFont::Face> face)
    {
        face->family = face->ft->family_name != nullptr ? face->ft->family_name : "";
        face->unitsPerEm = float(face->ft->units_per_EM);
        face->ascender = float(face->ft->ascender);
        face->lineHeight = float(face->ft->height);
        const KZFont::Face* result = face.get();
        _faces.emplace(key, std::move(face));
        return result;
    }

    const KZFont::Face* refuse(FileReading& reading, std::string reason)
    {
        // The first refusal of a file uses refuse(); every later one uses refuseSaid().
        // _refusedFiles is never cleared, so the first-time report happens once per process.
        if (_refusedFiles.insert(reading.file()).second)
            reading.refuse(std::move(reason));
        else
            reading.refuseSaid(std::move(reason));
        return nullptr;
    }

    bool startFontconfig()
    {
        // FcInit is tried at most once, and a failure is remembered for the rest of the process.
        if (!_fontconfigTried) {
            _fontconfigTried = true;
            _fontconfigReady = FcInit() == FcTrue;
        }
        return _fontconfigReady;
    }

    static bool fileOf(FcPattern* pattern, std::string& path, int& index)
    {
        FcChar8* file = nullptr;
        if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
            return false;
        path = reinterpret_cast<const char*>(file);
        // A font without FC_INDEX is taken as face 0.
        if (FcPatternGetInteger(pattern, FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
        return true;
    }

    static bool hasValue(FcPattern* pattern, const char* object, const std::string& name)
    {
        FcChar8* value = nullptr;
        // Walks every value of the object, since a font can list several names, and compares them
        // ignoring case.
        for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; ++i) {
            if (value != nullptr && strcasecmp(reinterpret_cast<const char*>(value), name.c_str()) == 0)
                return true;
        }
        return false;
    }

    // fontconfig's best font for a family (with `c`, one that has that character). The best
    // match is always some font, so the caller checks it is the one asked for.
    static FcPattern* matchPattern(const char* family, const char32_t* c)
    {
        // Asks for a scalable font of the family, plus the character when one is given. The
        // configuration substitution and the default substitution both run before FcFontMatch. The
        // caller destroys the returned pattern.
        FcPattern* pattern = FcPatternCreate();
        if (pattern == nullptr)
            return nullptr;
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcCharSet* charset = nullptr;
        if (c != nullptr) {
            charset = FcCharSetCreate();
            FcCharSetAddChar(charset, FcChar32(*c));
            FcPatternAddCharSet(pattern, FC_CHARSET, charset);
        }
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        if (charset != nullptr)
            FcCharSetDestroy(charset);
        FcPatternDestroy(pattern);
        return match;
    }

    static bool bestMatch(const char* family, const char32_t* c, std::string& path, int& index)
    {
        // Without a character, any match that names a file is accepted, whatever family fontconfig
        // substituted.
        FcPattern* match = matchPattern(family, c);
        if (match == nullptr)
            return false;
        bool ok = fileOf(match, path, index);
        if (ok && c != nullptr) {
            FcCharSet* charset = nullptr;
            // With a character, the matched font's own charset must contain it, because the match
            // may be the nearest font rather than one that has it.
            ok = FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch
                 && FcCharSetHasChar(charset, FcChar32(*c)) == FcTrue;
        }
        FcPatternDestroy(match);
        return ok;
    }

    static bool matchFamily(const std::string& name, std::string& path, int& index)
    {
        FcPattern* match = matchPattern(name.c_str(), nullptr);
        if (match == nullptr)
            return false;
        // The match counts only if one of its family names equals `name`, so a substituted family
        // is rejected here.
        const bool ok = hasValue(match, FC_FAMILY, name) && fileOf(match, path, index);
        FcPatternDestroy(match);
        return ok;
    }

    static bool matchFullOrPostScriptName(const std::string& name, std::string& path, int& index)
    {
        // An empty pattern lists every installed font, fetching only the names, the file and the
        // index.
        FcPattern* all = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FULLNAME, FC_POSTSCRIPT_NAME, FC_FILE, FC_INDEX, nullptr);
        FcFontSet* fonts = (all != nullptr && objects != nullptr) ? FcFontList(nullptr, all, objects) : nullptr;
        bool ok = false;
        // Stops at the first font whose full or PostScript name equals `name`, ignoring case.
        for (int i = 0; fonts != nullptr && i < fonts->nfont && !ok; ++i) {
            FcPattern* font = fonts->fonts[i];
            ok = (hasValue(font, FC_FULLNAME, name) || hasValue(font, FC_POSTSCRIPT_NAME, name))
                 && fileOf(font, path, index);
        }
        if (fonts != nullptr)
            FcFontSetDestroy(fonts);
        if (objects != nullptr)
            FcObjectSetDestroy(objects);
        if (all != nullptr)
            FcPatternDestroy(all);
        return ok;
    }

    FT_Library _ft = nullptr;
    bool _fontconfigTried = false;
    bool _fontconfigReady = false;
    bool _defaultSansLooked = false;
    const KZFont::Face* _defaultSans = nullptr;
    // Owns every open face; _byName, _fallbacks and _defaultSans only point into it.
    std::map<std::string, std::unique_ptr<KZFont::Face>> _faces;
    std::unordered_map<std::string, const KZFont::Face*> _byName;
    std::unordered_map<char32_t, const KZFont::Face*> _fallbacks;
    // The resource files refused so far, each said once.
    std::unordered_set<std::string> _refusedFiles;
};

std::shared_ptr<KZFont> makeFont(const KZFont::Face* face, float size)
{
    // `!(size > 0)` also rejects a NaN size.
    if (face == nullptr || !(size > 0))
        return nullptr;
    return std::make_shared<KZFont>(face, size);
}

void setSize(const KZFont::Face* face, float size)
{
    // The size goes in 26.6 fixed point at 72 dpi, so one point is one pixel; for example, 12.5
    // becomes 800.
    FT_Set_Char_Size(face->ft, 0, FT_F26Dot6(std::lround(size * 64.0f)), 72, 72);
}

} // namespace

KZFont::KZFont(const Face* face, float size)
    : _face(face)
    , _size(size)
{
}

std::shared_ptr<KZFont> KZFont::fontWithFile(const std::string& filename, float size)
{
    // Made before the lock is taken, so that the refusal is said after it is let go.
    FileReading reading("KZFont", FileUtils::getInstance()->fullPathForFilename(filename));
    FontLibrary& library = FontLibrary::get();
    std::lock_guard<std::mutex> lock(library.mutex);
    return makeFont(library.resourceFace(reading), size);
}

std::shared_ptr<KZFont> KZFont::fontWithName(const std::string& name, float size)
{
    // An empty name gives null without asking fontconfig.
    if (name.empty())
        return nullptr;
    FontLibrary& library = FontLibrary::get();
    std::lock_guard<std::mutex> lock(library.mutex);
    return makeFont(library.installedFace(name), size);
}

bool KZFont::installedFontFile(const std::string& name, std::string& path, int& index)
{
    if (name.empty())
        return false;
    FontLibrary& library = FontLibrary::get();
    std::lock_guard<std::mutex> lock(library.mutex);
    return library.installedFile(name, path, index);
}

std::shared_ptr<KZFont> KZFont::systemFontOfSize(float size)
{
    FontLibrary& library = FontLibrary::get();
    std::lock_guard<std::mutex> lock(library.mutex);
    return makeFont(library.defaultSansFace(), size);
}

float KZFont::getAscender() const
{
    // For example, ascender 1901 in a 2048-unit em at size 16 gives about 14.85 pixels.
    return _face->ascender * _size / _face->unitsPerEm;
}

float KZFont::getLineHeight() const
{
    return _face->lineHeight * _size / _face->unitsPerEm;
}

const std::string& KZFont::getFamilyName() const
{
    return _face->family;
}

KZFont::Glyph KZFont::glyphForCharacter(char32_t c) const
{
    FontLibrary& library = FontLibrary::get();
    std::lock_guard<std::mutex> lock(library.mutex);
    // Control characters (a tab, say) take room like a space instead of showing a box.
    if (c < 0x20 || c == 0x7F)
        c = U' ';
    // Index 0 means the face has no glyph for the character.
    const FT_UInt index = FT_Get_Char_Index(_face->ft, c);
    if (index != 0)
        return Glyph{_face, index};
    if (const Face* other = library.fallbackFace(c))
        return Glyph{other, FT_Get_Char_Index(other->ft, c)};
    // No installed face has the character either, so it is drawn with glyph 0 of this font's own
    // face.
    return Glyph{_face, 0};
}

float KZFont::getAdvance(const Glyph& glyph) const
{
    if (glyph.face == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(FontLibrary::get().mutex);
    FT_Fixed advance = 0;
    // FT_LOAD_NO_SCALE returns font units regardless of the pixel size renderGlyph last set on the
    // shared face. For example, 1229 units in a 2048-unit em at size 20 gives about 12.0.
    if (FT_Get_Advance(glyph.face->ft, glyph.index, FT_LOAD_NO_SCALE, &advance) != 0)
        return 0;
    return float(advance) * _size / glyph.face->unitsPerEm;
}

float KZFont::getKerning(const Glyph& left, const Glyph& right) const
{
    // Kerning pairs exist only within one face, so a pair that crosses into a fallback face gets
    // 0.
    if (left.face == nullptr || left.face != right.face || !FT_HAS_KERNING(left.face->ft))
        return 0;
    std::lock_guard<std::mutex> lock(FontLibrary::get().mutex);
    FT_Vector kerning{0, 0};
    if (FT_Get_Kerning(left.face->ft, left.index, right.index, FT_KERNING_UNSCALED, &kerning) != 0)
        return 0;
    return float(kerning.x) * _size / left.face->unitsPerEm;
}

void KZFont::renderGlyph(const Glyph& glyph, float x, float baselineY, float strokeWidth,
                         const std::function<void(const Coverage&)>& draw) const
{
    if (glyph.face == nullptr)
        return;
    FontLibrary& library = FontLibrary::get();
    std::lock_guard<std::mutex> lock(library.mutex);
    FT_Face ft = glyph.face->ft;
    // The same Face serves KZFonts of every size, so the pixel size is set on each render while
    // the lock is held.
    setSize(glyph.face, _size);
    // Unhinted outlines at fractional positions: glyphs sit where the layout measured them.
    if (FT_Load_Glyph(ft, glyph.index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0
        || ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return;
    FT_Glyph image = nullptr;
    if (FT_Get_Glyph(ft->glyph, &image) != 0)
        return;
    if (strokeWidth > 0) {
        FT_Stroker stroker = nullptr;
        if (FT_Stroker_New(library.ft(), &stroker) == 0) {
            // FreeType's stroker takes a radius in 26.6, half the width times 64, so it is width ×
            // 32; a width of 2 strokes one pixel on each side. If the stroker cannot be made, the
            // glyph is drawn filled.
            FT_Stroker_Set(stroker, FT_Fixed(std::lround(strokeWidth * 32.0f)), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
            // With destroy set, the stroked glyph replaces `image`, which is released at the end.
            FT_Glyph_Stroke(&image, stroker, 1);
            FT_Stroker_Done(stroker);
        }
    }
    // The whole-pixel part of the position is added to the bitmap's placement, and only the
    // fraction moves the outline; for example, x = 10.25 gives column 10 and an origin offset of
    // 16/64.
    const float column = std::floor(x);
    const float row = std::floor(baselineY);
    // FreeType's y grows upwards: a baseline lower on the page moves the outline down.
    FT_Vector origin{FT_Pos(std::lround((x - column) * 64.0f)), FT_Pos(-std::lround((baselineY - row) * 64.0f))};
    // The bitmap glyph replaces `image`, and FT_Done_Glyph at the end frees whichever glyph
    // `image` holds.
    if (FT_Glyph_To_Bitmap(&image, FT_RENDER_MODE_NORMAL, &origin, 1) == 0) {
        auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(image);
        const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
        // Empty bitmaps, such as the one for a space, are never passed to `draw`.
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.width > 0 && bitmap.rows > 0) {
            Coverage coverage;
            coverage.rows = bitmap.buffer;
            coverage.pitch = bitmap.pitch;
            coverage.width = int(bitmap.width);
            coverage.height = int(bitmap.rows);
            coverage.left = int(column) + bitmapGlyph->left;
            // bitmapGlyph->top counts up from the baseline, so subtracting it from the baseline
            // row gives the top row on the downward grid.
            coverage.top = int(row) - bitmapGlyph->top;
            draw(coverage);
        }
    }
    FT_Done_Glyph(image);
}

} // namespace kaze

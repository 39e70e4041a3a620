#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kaze {

// A font face at a size, for the system-font text rasteriser; one point is one pixel (text is
// set at 72 dpi). Faces come from FreeType: a font file among the application's resources
// (found through FileUtils), an installed font (found through fontconfig by family, full or
// PostScript name), or the default sans-serif face. Characters the face lacks are drawn with an
// installed face that has them, when there is one. Faces stay open for the process; every
// operation may be called from any thread.
class KZFont
{
public:
    struct Face;

    // One glyph of the face that draws a character.
    struct Glyph
    {
        const Face* face = nullptr;
        uint32_t index = 0;
    };

    // 8-bit coverage of one rendered glyph and where its top-left pixel lies.
    struct Coverage
    {
        const unsigned char* rows = nullptr;
        int pitch = 0;
        int width = 0;
        int height = 0;
        int left = 0;
        int top = 0;
    };

    // The font file `filename` among the resources; null when there is no such file or it
    // holds no scalable font. Such a file is refused (base/FileRefusal.h, reader "KZFont"): said
    // once for the process (text is drawn again at each change of it), the reason kept for the
    // caller every time (lastFileRefusal).
    static std::shared_ptr<KZFont> fontWithFile(const std::string& filename, float size);
    // An installed font whose family, full name or PostScript name is `name` (any case); null
    // when none is.
    static std::shared_ptr<KZFont> fontWithName(const std::string& name, float size);
    // The file (and face index) of an installed font for `name`: one whose family, full or
    // PostScript name it is, else the one fontconfig substitutes for that family (the phone's
    // "Helvetica", say). False when fontconfig knows no font at all.
    static bool installedFontFile(const std::string& name, std::string& path, int& index);
    // The machine's default sans-serif face; null when fontconfig knows no font at all.
    static std::shared_ptr<KZFont> systemFontOfSize(float size);

    float getSize() const { return _size; }
    // Baseline below the top of a line, and the distance between baselines.
    float getAscender() const;
    float getLineHeight() const;
    const std::string& getFamilyName() const;

    Glyph glyphForCharacter(char32_t c) const;
    float getAdvance(const Glyph& glyph) const;
    // The pair adjustment between two glyphs of the same face; 0 across faces.
    float getKerning(const Glyph& left, const Glyph& right) const;
    // Renders the glyph with its origin at (x, baselineY) on a pixel grid whose y grows
    // downwards: filled, or for a stroke width above 0 only its outline, stroked with that
    // width centred on the outline. `draw` is called once with the coverage (not for an empty
    // glyph such as a space).
    void renderGlyph(const Glyph& glyph, float x, float baselineY, float strokeWidth,
                     const std::function<void(const Coverage&)>& draw) const;

    KZFont(const Face* face, float size);

private:
    const Face* _face;
    float _size;
};

} // namespace kaze

// The FreeType side of TrueType fonts: faces, glyph rendering, outlines and distance fields.
#include "2d/FontFreeType.h"

#include "2d/FontAtlas.h"
#include "base/ConvertUTF.h"
#include "base/Data.h"
#include "base/FileRefusal.h"
#include "base/internal/EngineServices.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/freetype/KZFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace kaze {

// Holds the FreeType handles behind one font: its face and, when an outline was asked for, its
// stroker. The destructor frees both.
struct FontFreeType::Face
{
    FT_Face face = nullptr;
    FT_Stroker stroker = nullptr;
};

namespace {

// The library and the bytes of every font file in use, shared by all faces (main thread only).
struct FreeTypeState
{
    // Font bytes stay loaded while any font of that name exists, and references counts those
    // fonts. faceIndex comes from the installed-font lookup and selects the face in
    // FT_New_Memory_Face.
    struct FontData
    {
        Data bytes;
        int faceIndex = 0;
        int references = 0;
    };

    FT_Library library = nullptr;
    // Counts the live faces; shutdownFreeType closes the library only when this is zero.
    int openFaces = 0;
    std::unordered_map<std::string, FontData> fontData;

    bool start()
    {
        // Starts the library lazily and only once. A failed start leaves library null, so a later
        // call tries again.
        if (library == nullptr && FT_Init_FreeType(&library) != 0)
            library = nullptr;
        return library != nullptr;
    }

    ~FreeTypeState()
    {
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
};

FreeTypeState& freeType()
{
    // Built on first use and destroyed at program exit, when its destructor closes a library that
    // is still open.
    static FreeTypeState state;
    return state;
}

// A name with a folder or an extension names a file; anything else may be an installed font.
bool looksLikeFileName(const std::string& name)
{
    const size_t slash = name.find_last_of('/');
    // "fonts/a.ttf" and "Mono.ttf" count as file names and "Mono" does not, so only a bare name is
    // looked up among installed fonts.
    return slash != std::string::npos || name.find('.') != std::string::npos;
}

// Reads the font's bytes: a file found through FileUtils, else an installed font of that name.
void readFontData(const std::string& fontName, FreeTypeState::FontData& data)
{
    FileUtils* files = FileUtils::getInstance();
    // A file that FileUtils finds wins over an installed font of the same name. When neither is
    // found, data.bytes is left untouched, and createFontObject tests it with isNull.
    if (files->isFileExist(fontName)) {
        data.bytes = files->getDataFromFile(files->fullPathForFilename(fontName));
        return;
    }
    std::string path;
    int index = 0;
    if (!looksLikeFileName(fontName) && KZFont::installedFontFile(fontName, path, index)) {
        data.bytes = files->getDataFromFile(path);
        data.faceIndex = index;
    }
}

// The rows of a rendered bitmap as 8-bit coverage, top row first; false for kinds of pixels
// a font atlas cannot hold.
bool copyCoverage(const FT_Bitmap& bitmap, std::vector<unsigned char>& out)
{
    const int width = int(bitmap.width);
    const int rows = int(bitmap.rows);
    out.assign(size_t(width) * rows, 0);
    const int pitch = std::abs(bitmap.pitch);
    for (int r = 0; r < rows; ++r) {
        // A negative pitch means FreeType stored the bitmap bottom row first, so rows are read in
        // reverse to keep the output top row first. The stride is the pitch's magnitude.
        const unsigned char* row = bitmap.buffer + size_t(bitmap.pitch >= 0 ? r : rows - 1 - r) * pitch;
        unsigned char* dest = out.data() + size_t(r) * width;
        // Gray rows are copied as they are. Mono rows expand one bit per pixel to 0 or 255, high
        // bit first: pixel x is in byte x/8 under mask 0x80 >> (x % 8).
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            std::memcpy(dest, row, size_t(width));
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            // Embedded one-bit strikes of some CJK faces.
            for (int x = 0; x < width; ++x)
                dest[x] = (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
        } else {
            // Any other pixel mode empties the output and reports failure.
            out.clear();
            return false;
        }
    }
    return true;
}

// Copies `rows` rows of `rowBytes` bytes into the page, clipped to it.
int blit(unsigned char* page, int pageWidth, int pageHeight, int bytesPerPixel, int x, int y,
         const unsigned char* source, int width, int rows)
{
    // A start point outside the page copies nothing and returns y unchanged.
    if (x >= pageWidth || y >= pageHeight || x < 0 || y < 0)
        return y;
    // The copy is clipped at the page's right and bottom edges: a 20-pixel-wide glyph at x 500 on
    // a 512-wide page copies 12 pixels per row.
    const int copyWidth = std::min(width, pageWidth - x);
    const int copyRows = std::min(rows, pageHeight - y);
    for (int r = 0; r < copyRows; ++r) {
        std::memcpy(page + (size_t(y + r) * pageWidth + x) * bytesPerPixel,
                    source + size_t(r) * width * bytesPerPixel, size_t(copyWidth) * bytesPerPixel);
    }
    // Returns the row just below the copied block.
    return y + copyRows;
}

// ---- The anti-aliased Euclidean distance transform (Gustavson and Strand) ------------------

constexpr double kSqrt2 = 1.4142136;
// The distance given to pixels that no edge has reached yet; any real candidate is smaller.
constexpr double kFar = 1000000.0;

// Uses a 3x3 kernel that weights the direct neighbours by sqrt 2. It is computed only at edge
// pixels, whose coverage is strictly between 0 and 1, and never on the image border. Each gradient
// is scaled to unit length when non-zero, and every other pixel keeps zero.
void computeGradient(const std::vector<double>& img, int w, int h, std::vector<double>& gx, std::vector<double>& gy)
{
    for (int i = 1; i < h - 1; ++i) {
        for (int j = 1; j < w - 1; ++j) {
            const int k = i * w + j;
            if (!(img[k] > 0.0 && img[k] < 1.0))
                continue;
            gx[k] = -img[k - w - 1] - kSqrt2 * img[k - 1] - img[k + w - 1] + img[k - w + 1] + kSqrt2 * img[k + 1]
                    + img[k + w + 1];
            gy[k] = -img[k - w - 1] - kSqrt2 * img[k - w] - img[k - w + 1] + img[k + w - 1] + kSqrt2 * img[k + w]
                    + img[k + w + 1];
            double length = gx[k] * gx[k] + gy[k] * gy[k];
            if (length > 0.0) {
                length = std::sqrt(length);
                gx[k] /= length;
                gy[k] /= length;
            }
        }
    }
}

// The distance from a pixel's centre to the edge through it, from its coverage and gradient.
double edgeDistance(double gx, double gy, double a)
{
    // With no gradient on one axis, the edge is treated as axis-aligned and the distance is linear
    // in coverage: a = 0.25 gives 0.25.
    if (gx == 0 || gy == 0)
        return 0.5 - a;
    const double length = std::sqrt(gx * gx + gy * gy);
    if (length > 0) {
        gx /= length;
        gy /= length;
    }
    // Folds the direction into the first octant (gx >= gy >= 0), so the three cases below cover
    // every direction.
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    if (gx < gy)
        std::swap(gx, gy);
    // a1 is the coverage at which the edge line passes through a pixel corner. Below a1 the
    // covered part is a corner triangle, above 1 - a1 the uncovered part is, and between them
    // distance is linear in coverage. At 45 degrees a1 is 0.5, so the linear band vanishes.
    const double a1 = 0.5 * gy / gx;
    if (a < a1)
        return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    if (a < 1.0 - a1)
        return (0.5 - a) * gx;
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

// Propagates offsets. Each pixel keeps the offset (distx, disty) to the pixel holding its nearest
// edge, and dist holds the distance to that edge. Sweeps pass offsets on from neighbours until
// nothing improves.
struct DistanceTransform
{
    const std::vector<double>& img;
    const std::vector<double>& gx;
    const std::vector<double>& gy;
    int w;
    int h;
    std::vector<int16_t> distx;
    std::vector<int16_t> disty;
    std::vector<double>& dist;
    bool changed = false;

    double candidate(int c, int xc, int yc, int xi, int yi) const
    {
        // The pixel holding the edge is found by moving c back by its stored offset.
        const int closest = c - xc - yc * w;
        const double a = std::clamp(img[closest], 0.0, 1.0);
        // A pixel with no coverage holds no edge, so it offers nothing nearer than kFar.
        if (a == 0.0)
            return kFar;
        const double di = std::sqrt(double(xi) * xi + double(yi) * yi);
        // At offset zero the edge pixel's own gradient gives the edge direction; further away, the
        // offset vector itself serves as the direction.
        return di == 0 ? di + edgeDistance(gx[closest], gy[closest], a) : di + edgeDistance(xi, yi, a);
    }

    // Offers pixel i the nearest edge of its neighbour c, one step (dx, dy) further away.
    void offer(int i, int c, int dx, int dy)
    {
        const int nx = distx[c] + dx;
        const int ny = disty[c] + dy;
        const double d = candidate(c, distx[c], disty[c], nx, ny);
        // A candidate must beat the current distance by 1e-3, so tiny floating-point changes do
        // not keep changed true.
        if (d < dist[i] - 1e-3) {
            distx[i] = int16_t(nx);
            disty[i] = int16_t(ny);
            dist[i] = d;
            changed = true;
        }
    }

    void run()
    {
        const int n = w * h;
        distx.assign(size_t(n), 0);
        disty.assign(size_t(n), 0);
        for (int i = 0; i < n; ++i) {
            // Starting values are kFar for uncovered pixels, the pixel's own edge distance for
            // edge pixels, and 0 for fully covered pixels.
            if (img[i] <= 0.0)
                dist[i] = kFar;
            else if (img[i] < 1.0)
                dist[i] = edgeDistance(gx[i], gy[i], img[i]);
            else
                dist[i] = 0.0;
        }
        const int up = -w, down = w, left = -1, right = 1;
        // Each pass is a downward sweep, taking values from above and from the left and then
        // passing right to left along each row, followed by a mirrored upward sweep. Passes repeat
        // while any offer improved a pixel.
        do {
            changed = false;
            for (int y = 1; y < h; ++y) {
                int i = y * w;
                // The first column has no left neighbour, so only the pixels above and above-right
                // are offered. Pixels at distance 0 or less are skipped.
                if (dist[i] > 0) {
                    offer(i, i + up, 0, 1);
                    if (w > 1)
                        offer(i, i + up + right, -1, 1);
                }
                ++i;
                for (int x = 1; x < w - 1; ++x, ++i) {
                    if (dist[i] <= 0)
                        continue;
                    offer(i, i + left, 1, 0);
                    offer(i, i + up + left, 1, 1);
                    offer(i, i + up, 0, 1);
                    offer(i, i + up + right, -1, 1);
                }
                // i now points at the last column, which has no right neighbour.
                if (w > 1 && dist[i] > 0) {
                    offer(i, i + left, 1, 0);
                    offer(i, i + up + left, 1, 1);
                    offer(i, i + up, 0, 1);
                }
                // The backward pass along the same row carries a value found near the right end to
                // the pixels on its left.
                i = y * w + w - 2;
                for (int x = w - 2; x >= 0; --x, --i) {
                    if (dist[i] > 0)
                        offer(i, i + right, -1, 0);
                }
            }
            for (int y = h - 2; y >= 0; --y) {
                // The upward sweep uses the same pattern, starting at the row's last column and
                // taking neighbours from below.
                int i = y * w + w - 1;
                if (dist[i] > 0) {
                    offer(i, i + down, 0, -1);
                    if (w > 1)
                        offer(i, i + down + left, 1, -1);
                }
                --i;
                for (int x = w - 2; x > 0; --x, --i) {
                    if (dist[i] <= 0)
                        continue;
                    offer(i, i + right, -1, 0);
                    offer(i, i + down + right, -1, -1);
                    offer(i, i + down, 0, -1);
                    offer(i, i + down + left, 1, -1);
                }
                if (w > 1 && dist[i] > 0) {
                    offer(i, i + right, -1, 0);
                    offer(i, i + down + right, -1, -1);
                    offer(i, i + down, 0, -1);
                }
                i = y * w + 1;
                for (int x = 1; x < w; ++x, ++i) {
                    if (dist[i] > 0)
                        offer(i, i + left, 1, 0);
                }
            }
        } while (changed);
    }
};

// Gives each pixel its distance to the nearest edge of the shape that img covers. Negative values,
// which edgeDistance returns inside partly covered pixels, are clamped to zero.
void transform(const std::vector<double>& img, int w, int h, std::vector<double>& out)
{
    std::vector<double> gx(img.size(), 0.0);
    std::vector<double> gy(img.size(), 0.0);
    computeGradient(img, w, h, gx, gy);
    DistanceTransform edt{img, gx, gy, w, h, {}, {}, out};
    edt.run();
    for (double& d : out)
        d = std::max(d, 0.0);
}

} // namespace

std::vector<unsigned char> FontFreeType::makeDistanceMap(const unsigned char* coverage, int w, int h)
{
    // The field is larger than the glyph by DistanceMapSpread on every side.
    const int W = w + 2 * DistanceMapSpread;
    const int H = h + 2 * DistanceMapSpread;
    const size_t n = size_t(W) * H;
    std::vector<double> data(n, 0.0);
    // The glyph sits in the middle, the spread on every side of it, so the field (and a glow
    // drawn from it) reaches as far above the glyph as below and to its left as to its right.
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i)
            data[size_t(j + DistanceMapSpread) * W + DistanceMapSpread + i] = coverage[size_t(j) * w + i] / 255.0;
    }
    std::vector<double> outside(n, 0.0);
    std::vector<double> inside(n, 0.0);
    // outside is the distance to the shape for pixels outside it. After the coverage is inverted,
    // inside is the distance for pixels within it, and their difference is a signed distance that
    // is positive outside.
    transform(data, W, H, outside);
    for (double& a : data)
        a = 1.0 - a;
    transform(data, W, H, inside);

    std::vector<unsigned char> out(n);
    for (size_t i = 0; i < n; ++i) {
        // 128 marks the edge, and each pixel of distance moves the value by 16. A pixel 2 px
        // outside gives 128 - 32 = 96, and one 3 px inside gives 176; from 8 px on, the clamp
        // holds it at 0 or 255.
        const double value = 128.0 - (outside[i] - inside[i]) * 16.0;
        out[i] = static_cast<unsigned char>(std::clamp(value, 0.0, 255.0));
    }
    return out;
}

// ---- The font ---------------------------------------------------------------------------

FontFreeType* FontFreeType::create(const std::string& fontName, int fontSize, GlyphCollection glyphs,
                                   const char* customGlyphs, bool distanceFieldEnabled, int outline)
{
    // Refusals made while createFontObject builds the face are reported through reading.
    FileReading reading("FontFreeType", FileUtils::getInstance()->fullPathForFilename(fontName));
    auto* font = new FontFreeType(distanceFieldEnabled, outline);
    font->setCurrentGlyphCollection(glyphs, customGlyphs);
    if (!font->createFontObject(fontName, fontSize, reading)) {
        // A refused font is released, so create returns nullptr and the destructor drops the
        // font's reference to the shared bytes.
        font->release();
        return nullptr;
    }
    return font;
}

void FontFreeType::shutdownFreeType()
{
    FreeTypeState& state = freeType();
    // Closes the library only when no face is open; otherwise it stays up for the fonts still
    // alive.
    if (state.library != nullptr && state.openFaces == 0) {
        FT_Done_FreeType(state.library);
        state.library = nullptr;
    }
}

FontFreeType::FontFreeType(bool distanceFieldEnabled, int outline)
    : _face(std::make_unique<Face>())
    , _distanceFieldEnabled(distanceFieldEnabled)
{
    // The outline width in pixels scales with the content scale factor: outline 2 at factor 2
    // gives 4.
    _outlineSize = outline >= 1 ? float(outline) * engineServices::contentScaleFactor() : 0.0f;
    FreeTypeState& state = freeType();
    if (outline >= 1 && state.start() && FT_Stroker_New(state.library, &_face->stroker) == 0) {
        // FreeType takes the stroke radius in 26.6 fixed point, hence the factor 64: 4 pixels
        // become 256.
        FT_Stroker_Set(_face->stroker, FT_Fixed(_outlineSize * 64), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
    }
}

FontFreeType::~FontFreeType()
{
    FreeTypeState& state = freeType();
    if (_face->stroker != nullptr)
        FT_Stroker_Done(_face->stroker);
    if (_face->face != nullptr) {
        FT_Done_Face(_face->face);
        --state.openFaces;
    }
    auto entry = state.fontData.find(_fontName);
    // Drops this font's reference to the shared bytes and frees them when it was the last one.
    if (!_fontName.empty() && entry != state.fontData.end() && --entry->second.references == 0)
        state.fontData.erase(entry);
}

bool FontFreeType::createFontObject(const std::string& fontName, int fontSize, FileReading& reading)
{
    FreeTypeState& state = freeType();
    _fontName = fontName;
    // An outline was asked for, but the constructor could not make its stroker.
    if (_outlineSize > 0 && _face->stroker == nullptr)
        return reading.refuse("FreeType cannot make its outline of " + std::to_string(_outlineSize) + " pixels");
    FreeTypeState::FontData& data = state.fontData[fontName];
    // The first font of a name reads the bytes, and later ones share the entry. The reference is
    // counted even when reading fails, which matches the destructor's decrement once _fontName is
    // set.
    if (++data.references == 1)
        readFontData(fontName, data);
    if (data.bytes.isNull()) {
        FileUtils* files = FileUtils::getInstance();
        return reading.refuse(files->isFileExist(fontName) ? files->whyUnreadable(fontName)
                                                           : std::string("there is no such file or installed font"));
    }
    if (!state.start())
        return reading.refuse("FreeType cannot be started");
    FT_Face face = nullptr;
    // FreeType reads the face straight from the shared bytes in memory, so those bytes must
    // outlive every face built on them.
    const FT_Error error =
        FT_New_Memory_Face(state.library, data.bytes.getBytes(), FT_Long(data.bytes.getSize()), data.faceIndex, &face);
    if (error != 0)
        return reading.refuse("FreeType makes no face of it (error " + std::to_string(error) + ")");
    _face->face = face;
    // Counted as soon as the face exists, because the destructor closes any face and decrements
    // the count even when a later step refuses.
    ++state.openFaces;
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
        return reading.refuse("it has no Unicode character map");
    // The size is in 26.6 points at 72 dpi, where one point is one pixel: 12 points at scale 2
    // becomes 24 pixels, which is 1536 in 26.6.
    const auto size = FT_F26Dot6(float(fontSize) * 64.0f * engineServices::contentScaleFactor());
    if (FT_Set_Char_Size(face, size, size, 72, 72) != 0)
        return reading.refuse("FreeType refuses its size of " + std::to_string(fontSize) + " points");
    return true;
}

FontAtlas* FontFreeType::createFontAtlas()
{
    auto* atlas = new FontAtlas(this);
    if (_usedGlyphs != GlyphCollection::DYNAMIC) {
        if (const char* glyphs = getCurrentGlyphCollection()) {
            // The buffer is sized to the byte count, the most UTF-32 units that many UTF-8 bytes
            // can decode to. It is trimmed to the decoded length after conversion.
            std::u32string text(std::strlen(glyphs), U'\0');
            const auto* source = reinterpret_cast<const UTF8*>(glyphs);
            auto* target = reinterpret_cast<UTF32*>(text.data());
            // The conversion is strict: any invalid sequence leaves the atlas with no prepared
            // letters.
            if (ConvertUTF8toUTF32(&source, source + text.size(), &target, target + text.size(), strictConversion)
                == conversionOK) {
                text.resize(size_t(target - reinterpret_cast<UTF32*>(text.data())));
                atlas->prepareLetterDefinitions(text);
            }
        }
    }
    release();
    return atlas;
}

int FontFreeType::getFontMaxHeight() const
{
    // Shifting right by 6 turns 26.6 values into whole pixels; with no face the result is 0.
    return _face->face ? int(_face->face->size->metrics.height >> 6) : 0;
}

int FontFreeType::getFontAscender() const
{
    return _face->face ? int(_face->face->size->metrics.ascender / 64) : 0;
}

int FontFreeType::getHorizontalKerningForChars(char32_t first, char32_t second) const
{
    FT_Face face = _face->face;
    if (face == nullptr)
        return 0;
    const FT_UInt left = FT_Get_Char_Index(face, first);
    const FT_UInt right = FT_Get_Char_Index(face, second);
    // Index 0 is FreeType's missing glyph, so there is no kerning then.
    if (left == 0 || right == 0)
        return 0;
    FT_Vector kerning{0, 0};
    if (FT_Get_Kerning(face, left, right, FT_KERNING_DEFAULT, &kerning) != 0)
        return 0;
    return int(kerning.x >> 6);
}

std::vector<int32_t> FontFreeType::getHorizontalKerningForText(const std::u32string& text) const
{
    // kerning[i] is the adjustment before character i, so entry 0 stays 0.
    std::vector<int32_t> kerning(text.size(), 0);
    if (_face->face == nullptr || !FT_HAS_KERNING(_face->face))
        return kerning;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        kerning[i + 1] = getHorizontalKerningForChars(text[i], text[i + 1]);
    return kerning;
}

namespace {

// The glyph's outline stroked outwards, rendered into 8-bit coverage, with its grid-fitted box.
bool outlineBitmap(FT_Face face, FT_Stroker stroker, FT_UInt index, std::vector<unsigned char>& pixels, FT_BBox& box)
{
    // FT_LOAD_NO_BITMAP forces an outline, so the stroker has one to work on.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0)
        return false;
    // Strokes only the outer border (inside = 0) and replaces the glyph with the stroked one
    // (destroy = 1).
    FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1);
    bool made = false;
    if (glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
        FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &box);
        const int width = int((box.xMax - box.xMin) >> 6);
        const int rows = int((box.yMax - box.yMin) >> 6);
        if (width > 0 && rows > 0) {
            pixels.assign(size_t(width) * rows, 0);
            FT_Bitmap bitmap{};
            bitmap.buffer = pixels.data();
            bitmap.width = unsigned(width);
            bitmap.rows = unsigned(rows);
            bitmap.pitch = width;
            bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
            bitmap.num_grays = 256;
            FT_Raster_Params params{};
            params.source = outline;
            params.target = &bitmap;
            params.flags = FT_RASTER_FLAG_AA;
            // Moves the outline so that the box's lower-left corner is the bitmap's origin.
            FT_Outline_Translate(outline, -box.xMin, -box.yMin);
            made = FT_Outline_Render(face->glyph->library, outline, &params) == 0;
        }
    }
    FT_Done_Glyph(glyph);
    return made;
}

} // namespace

bool FontFreeType::getGlyphBitmap(char32_t letter, GlyphBitmap& bitmap) const
{
    // Cleared first, so every failure path returns an empty bitmap.
    bitmap = GlyphBitmap();
    FT_Face face = _face->face;
    const FT_UInt index = face ? FT_Get_Char_Index(face, letter) : 0;
    if (index == 0)
        return false;
    // Distance fields use unhinted glyphs, without hinting or autohinting.
    const FT_Int32 flags = _distanceFieldEnabled ? (FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_AUTOHINT)
                                                 : FT_LOAD_RENDER;
    if (FT_Load_Glyph(face, index, flags) != 0)
        return false;
    const FT_Glyph_Metrics& metrics = face->glyph->metrics;
    // y is negated because FreeType's bearing rises from the baseline while the rect's y goes
    // down.
    bitmap.rect = Rect(float(metrics.horiBearingX >> 6), float(-(metrics.horiBearingY >> 6)),
                       float(metrics.width >> 6), float(metrics.height >> 6));
    bitmap.xAdvance = int(metrics.horiAdvance >> 6);
    const FT_Bitmap& rendered = face->glyph->bitmap;
    if (rendered.buffer == nullptr || rendered.width == 0 || rendered.rows == 0)
        return true; // an advance without pixels, such as a space
    if (!copyCoverage(rendered, bitmap.pixels)) {
        bitmap = GlyphBitmap();
        return false;
    }
    bitmap.width = int(rendered.width);
    bitmap.height = int(rendered.rows);
    if (_distanceFieldEnabled) {
        // Unhinted metrics are fractional: cut to whole pixels they describe a box up to a pixel
        // smaller than the bitmap, and the cell made from it would crop the field's right and
        // bottom edges. The bitmap's own box is where its pixels belong.
        bitmap.rect = Rect(float(face->glyph->bitmap_left), float(-face->glyph->bitmap_top), float(bitmap.width),
                           float(bitmap.height));
    }
    if (_outlineSize <= 0)
        return true;

    std::vector<unsigned char> outline;
    FT_BBox box{};
    if (!outlineBitmap(face, _face->stroker, index, outline, box)) {
        bitmap = GlyphBitmap();
        return false;
    }
    const int outlineWidth = int((box.xMax - box.xMin) >> 6);
    const int outlineHeight = int((box.yMax - box.yMin) >> 6);
    // The blended cell is large enough for both bitmaps, each centred in it.
    const int blendWidth = std::max(bitmap.width, outlineWidth);
    const int blendHeight = std::max(bitmap.height, outlineHeight);
    std::vector<unsigned char> blend(size_t(blendWidth) * blendHeight * 2, 0);
    // Byte 0 of a pixel is the outline's coverage, byte 1 the glyph's; both centred.
    const int outlineLeft = (blendWidth - outlineWidth) / 2;
    const int outlineTop = (blendHeight - outlineHeight) / 2;
    for (int y = 0; y < outlineHeight; ++y) {
        for (int x = 0; x < outlineWidth; ++x)
            blend[(size_t(outlineTop + y) * blendWidth + outlineLeft + x) * 2] = outline[size_t(y) * outlineWidth + x];
    }
    const int glyphLeft = (blendWidth - bitmap.width) / 2;
    const int glyphTop = (blendHeight - bitmap.height) / 2;
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x)
            blend[(size_t(glyphTop + y) * blendWidth + glyphLeft + x) * 2 + 1] =
                bitmap.pixels[size_t(y) * bitmap.width + x];
    }
    bitmap.pixels = std::move(blend);
    // The rect follows the outline's box. The advance grows by the outline on both sides: a 10 px
    // advance with a 2 px outline gives 14.
    bitmap.rect = Rect(float(box.xMin >> 6), float(-(box.yMax >> 6)), float(blendWidth), float(blendHeight));
    bitmap.xAdvance = int(float(bitmap.xAdvance) + 2 * _outlineSize);
    bitmap.width = blendWidth;
    bitmap.height = blendHeight;
    return true;
}

int FontFreeType::renderCharAt(unsigned char* page, int pageWidth, int pageHeight, int x, int y,
                               const GlyphBitmap& bitmap) const
{
    if (bitmap.pixels.empty())
        return y;
    if (_distanceFieldEnabled) {
        // With distance fields, the coverage becomes a field only when drawn, and the block
        // written has the field's larger size.
        const std::vector<unsigned char> field = makeDistanceMap(bitmap.pixels.data(), bitmap.width, bitmap.height);
        return blit(page, pageWidth, pageHeight, 1, x, y, field.data(), bitmap.width + 2 * DistanceMapSpread,
                    bitmap.height + 2 * DistanceMapSpread);
    }
    // Outlined bitmaps from getGlyphBitmap carry two bytes per pixel.
    const int bytesPerPixel = _outlineSize > 0 ? 2 : 1;
    return blit(page, pageWidth, pageHeight, bytesPerPixel, x, y, bitmap.pixels.data(), bitmap.width, bitmap.height);
}

} // namespace kaze

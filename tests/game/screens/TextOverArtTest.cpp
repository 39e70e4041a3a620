// The game's texts against the art they are drawn over: each lies where its art leaves room for
// it and can be read on it. The letters are the real labels of the running game; the art is
// read from the sprite sheets it is drawn from (1 pixel a point).
#include "game/screens/GameScreenFixture.h"

#include "screens/FacilityLayer.h"
#include "screens/GameLayer.h"
#include "screens/HowToLayer.h"
#include "screens/OpeningLayer.h"
#include "screens/StatusLayer.h"
#include "sprites/Facility.h"

#include "2d/EventDispatcher.h"
#include "2d/MenuItem.h"
#include "2d/SpriteFrameCache.h"
#include "base/Formatter.h"
#include "base/Value.h"
#include "math/AffineTransform.h"
#include "math/TextParsers.h"
#include "platform/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

using kaze::Color3B;
using kaze::Label;
using kaze::Rect;
using kaze::Vec2;

namespace {

struct Rgb
{
    float r, g, b;
};

// Relative luminance, and the contrast of two colours (1 : 1 to 21 : 1).
float luminance(const Rgb& c)
{
    auto linear = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float contrast(float a, float b)
{
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

Rgb rgbOf(const Color3B& c)
{
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
}

// The frames of the game's sprite sheets at 1x, pixel by pixel.
class Art
{
public:
    Art()
    {
        const std::string folder = std::string(ZENTRI_ASSETS_DIR) + "/for_iOS/normal/";
        for (const char* sheet : {"facility", "facilityLayer", "game", "status", "base", "howTo"}) {
            auto image = std::make_shared<kaze::Image>();
            EXPECT_TRUE(image->initWithImageFileThreadSafe(folder + sheet + ".png"));
            const kaze::ValueMap plist = kaze::FileUtils::getInstance()->getValueMapFromFile(folder + sheet + ".plist");
            for (const auto& entry : plist.at("frames").asValueMap()) {
                const kaze::ValueMap& frame = entry.second.asValueMap();
                EXPECT_FALSE(frame.count("rotated") && frame.at("rotated").asBool()) << entry.first;
                _frames[entry.first] = {image, kaze::rectFromString(frame.at("frame").asString())};
            }
        }
    }
    kaze::Size size(const std::string& frame) const { return _frames.at(frame).rect.size; }

    // The colour and coverage of the frame at a point in points from its bottom-left corner.
    kaze::Color4B at(const std::string& frame, float x, float y) const
    {
        const Found& found = _frames.at(frame);
        const int px = std::clamp(static_cast<int>(x), 0, static_cast<int>(found.rect.size.width) - 1);
        const int height = static_cast<int>(found.rect.size.height);
        const int py = std::clamp(static_cast<int>(found.rect.size.height - y), 0, height - 1);
        const int column = static_cast<int>(found.rect.origin.x) + px;
        const int row = static_cast<int>(found.rect.origin.y) + py;
        const size_t offset = (static_cast<size_t>(row) * found.image->getWidth() + column) * 4;
        const unsigned char* p = found.image->getData() + offset;
        return kaze::Color4B(p[0], p[1], p[2], p[3]);
    }

    // The frame drawn over another centred on the same point (opaque where they meet).
    Rgb over(const std::string& top, const std::string& under, float x, float y) const
    {
        const kaze::Size a = size(top);
        const kaze::Size b = size(under);
        const kaze::Color4B front = at(top, x, y);
        const kaze::Color4B back = at(under, x + (b.width - a.width) / 2, y + (b.height - a.height) / 2);
        const float alpha = front.a / 255.0f;
        auto mix = [alpha](unsigned char f, unsigned char u) { return (f * alpha + u * (1.0f - alpha)) / 255.0f; };
        return {mix(front.r, back.r), mix(front.g, back.g), mix(front.b, back.b)};
    }

private:
    struct Found
    {
        std::shared_ptr<kaze::Image> image;
        Rect rect;
    };
    std::map<std::string, Found> _frames;
};

// Whether two colours are the same but for the rounding of their edges.
bool sameColour(const kaze::Color4B& a, const kaze::Color4B& b)
{
    return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8 && a.a == 255 && b.a == 255;
}

// Where a label's letters are drawn, in its parent's coordinates: one box per letter.
std::vector<Rect> letterBoxes(Label* label)
{
    label->getContentSize();
    const kaze::AffineTransform toParent = label->getNodeToParentAffineTransform();
    std::vector<Rect> boxes;
    for (int i = 0; i < label->getLimitShowCount(); ++i) {
        const Label::LetterInfo& letter = label->getLettersInfo()[static_cast<size_t>(i)];
        if (!letter.def.validDefinition || letter.contentSize.width <= 0)
            continue;
        const Rect cell(letter.position.x, letter.position.y - letter.contentSize.height, letter.contentSize.width,
                        letter.contentSize.height);
        boxes.push_back(kaze::rectApplyAffineTransform(cell, toParent));
    }
    return boxes;
}

// The child sprite of `parent` that shows the sheet's frame `frame`; null when none does.
kaze::Sprite* childShowing(kaze::Node* parent, const char* frame)
{
    kaze::Sprite* found = nullptr;
    for (kaze::Node* child : parent->getChildren()) {
        auto* sprite = dynamic_cast<kaze::Sprite*>(child);
        if (sprite != nullptr
            && sprite->isFrameDisplayed(kaze::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame)))
            found = sprite;
    }
    return found;
}

// Every whole point inside the boxes.
template <typename Visit>
void forEachPoint(const std::vector<Rect>& boxes, Visit visit)
{
    for (const Rect& box : boxes)
        for (float y = std::ceil(box.getMinY()) + 0.5f; y < box.getMaxY(); y += 1.0f)
            for (float x = std::ceil(box.getMinX()) + 0.5f; x < box.getMaxX(); x += 1.0f)
                visit(x, y);
}

class TextOverArtTest : public GameScreenTest
{
protected:
    BaseLayer* startPlaying()
    {
        storeInt("tutorialStatus", 5);
        storeInt("facilityLevel0", 4);
        storeInt("troubleNumber0", 1);
        storeInt("restNumber0", 2);
        kaze::UserDefault::getInstance()->setDoubleForKey("gamePoint", 12345678.0);
        BaseLayer* base = startGame();
        EXPECT_TRUE(base->isPlaying());
        frames(2);
        return base;
    }

    Art art;
};

} // namespace

TEST_F(TextOverArtTest, TheMoneyAndTheIncomeLieInsideTheMoneyBox)
{
    BaseLayer* base = startPlaying();
    kaze::Sprite* header = childShowing(base, "headder.png");
    ASSERT_NE(header, nullptr);
    const Vec2 corner = header->getBoundingBox().origin;
    for (Label* label : {base->getMoneyLabel(), base->getIncomeLabel()}) {
        SCOPED_TRACE(label->getString());
        ASSERT_FALSE(label->getString().empty());
        int outside = 0;
        forEachPoint(letterBoxes(label), [&](float x, float y) {
            // The box is white inside its border; the header around it is cream and orange.
            const kaze::Color4B c = art.at("headder.png", x - corner.x, y - corner.y);
            if (c.r < 235 || c.g < 235 || c.b < 235)
                ++outside;
        });
        EXPECT_EQ(outside, 0) << "points of the letters off the box's white";
    }
}

TEST_F(TextOverArtTest, AFloorsLabelsCanBeReadOnTheSlabTheyAreWrittenOn)
{
    BaseLayer* base = startPlaying();
    Facility* floor = base->getGameLayer()->getFloor(1);
    ASSERT_NE(floor, nullptr);
    for (Label* label : {floor->getTitleLabel(), floor->getIncomeLabel(), floor->getIdleLabel()}) {
        SCOPED_TRACE(label->getString());
        ASSERT_FALSE(label->getString().empty());
        const float text = luminance(rgbOf(label->getColor()));
        float worst = 21.0f;
        // The labels are children of the slab: their boxes are in its frame's points.
        forEachPoint(letterBoxes(label), [&](float x, float y) {
            const kaze::Color4B c = art.at("room_aida.png", x, y);
            worst = std::min(worst, contrast(text, luminance({c.r / 255.0f, c.g / 255.0f, c.b / 255.0f})));
        });
        EXPECT_GE(worst, 4.5f);
    }
}

TEST_F(TextOverArtTest, TheFigureOfATapCanBeReadOverEveryBuildingAndItsSky)
{
    BaseLayer* base = startPlaying();
    kaze::Sprite* building = base->getGameLayer()->getBuilding();
    const int before = static_cast<int>(building->getChildrenCount());
    const Vec2 centre = building->getParent()->convertToWorldSpace(building->getPosition());
    tap(1, centre.x, centre.y);
    step(kFrame);
    Label* figure = nullptr;
    for (kaze::Node* child : building->getChildren())
        if (auto* label = dynamic_cast<Label*>(child))
            figure = label;
    ASSERT_NE(figure, nullptr);
    ASSERT_GT(static_cast<int>(building->getChildrenCount()), before);
    figure->retain();
    // Its letters at every frame of its rise before it fades, in the building's points.
    std::vector<std::vector<Rect>> path;
    for (int frame = 0; frame < 120 && figure->getParent() != nullptr && figure->getOpacity() == 255; ++frame) {
        if (figure->isVisible())
            path.push_back(letterBoxes(figure));
        step(kFrame);
    }
    figure->release();
    ASSERT_GT(path.size(), 30u);

    const float white = luminance(rgbOf(figure->getColor()));
    for (int stage = 1; stage <= 10; ++stage) {
        const std::string front = kaze::formatString("stage_%02d.png", stage);
        const std::string back = kaze::formatString("stage_%02dbg.png", stage);
        SCOPED_TRACE(front);
        float worst = 21.0f;
        for (size_t at = 0; at < path.size(); at += 5) {
            // Behind the letters at one moment: what most of them are drawn on.
            std::vector<float> behind;
            forEachPoint(path[at], [&](float x, float y) { behind.push_back(luminance(art.over(front, back, x, y))); });
            ASSERT_FALSE(behind.empty());
            std::nth_element(behind.begin(), behind.begin() + behind.size() / 2, behind.end());
            worst = std::min(worst, contrast(white, behind[behind.size() / 2]));
        }
        EXPECT_GE(worst, 2.5f);
    }
}

TEST_F(TextOverArtTest, TheStoryScrollsPastTheSkipButtonBesideIt)
{
    BaseLayer* game = startGame();
    OpeningLayer* opening = game->getOpeningLayer();
    ASSERT_NE(opening, nullptr);
    float right = 0.0f;
    for (const Rect& box : letterBoxes(opening->getStoryLabel()))
        right = std::max(right, box.getMaxX());
    // The story moves straight up past the button: no letter may reach under it.
    const Rect button = opening->getSkipButton()->getBoundingBox();
    EXPECT_LT(right, button.getMinX());
}

TEST_F(TextOverArtTest, TheManagementPanelsTitleLiesOnItsPillAcrossTheSeamOfTheTwoPanels)
{
    BaseLayer* base = startPlaying();
    FacilityLayer* shop = base->getFacilityLayer();
    kaze::Sprite* panel = shop->getManagementPanel();
    Label* title = nullptr;
    for (kaze::Node* child : panel->getChildren())
        if (auto* label = dynamic_cast<Label*>(child))
            title = label;
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->getString(), "经营技能道具");
    // The special panel lies right above the management panel, each 320 points wide.
    const float height = art.size("item_bg_1.png").height;
    ASSERT_FLOAT_EQ(shop->getSpecialPanel()->getBoundingBox().getMinY(), panel->getBoundingBox().getMaxY());
    // The pill's colour, at its middle below the letters.
    const kaze::Color4B pill = art.at("item_bg_1.png", 100.5f, 100.5f);
    int off = 0;
    int points = 0;
    forEachPoint(letterBoxes(title), [&](float x, float y) {
        ++points;
        const kaze::Color4B c = y < height ? art.at("item_bg_1.png", x, y) : art.at("item_bg_2.png", x, y - height);
        off += sameColour(c, pill) ? 0 : 1;
    });
    ASSERT_GT(points, 100);
    EXPECT_EQ(off, 0) << "points of the letters off the pill";
    EXPECT_TRUE(sameColour(pill, kaze::Color4B(255, 231, 184, 255))) << "the pill's own colour";
}

TEST_F(TextOverArtTest, TheInvestmentsWaitingTextRunsAcrossNoRuleOfTheDialogBox)
{
    BaseLayer* base = startPlaying();
    Label* result = base->getDialog()->getResultLabel();
    result->setString("结果是・・・・・");
    // The box's own paper, away from any text.
    const kaze::Color4B paper = art.at("dialog_box.png", 20.5f, 60.5f);
    int off = 0;
    forEachPoint(letterBoxes(result), [&](float x, float y) { off += sameColour(art.at("dialog_box.png", x, y), paper) ? 0 : 1; });
    EXPECT_EQ(off, 0) << "points of the letters on something other than the plain paper";
}

TEST_F(TextOverArtTest, TheGuidesPageDotsLieOnThePageClearOfTheHeader)
{
    BaseLayer* base = startPlaying();
    director->getEventDispatcher()->dispatchCustomEvent("showHowTo");
    HowToLayer* guide = base->getHowToLayer();
    ASSERT_NE(guide, nullptr);
    frames(2);
    kaze::Sprite* dots = guide->getDotsSprite();
    kaze::Sprite* page = guide->getPageSprite(1);
    const Rect onWindow = dots->getBoundingBox();
    const Rect header(0, base->getMoneyLabel()->getPosition().y - 22, 320, 80);
    EXPECT_FALSE(onWindow.intersectsRect(header)) << "the dots sit on the money figure";
    // Under the dots, the page's plain paper: no words and no picture.
    const Rect pageBox = page->getBoundingBox();
    ASSERT_TRUE(pageBox.containsPoint(onWindow.origin));
    ASSERT_TRUE(pageBox.containsPoint(Vec2(onWindow.getMaxX(), onWindow.getMaxY())));
    const kaze::Color4B paper = art.at("howto1.png", 20.5f, 60.5f);
    int off = 0;
    forEachPoint({onWindow}, [&](float x, float y) {
        off += sameColour(art.at("howto1.png", x - pageBox.getMinX(), y - pageBox.getMinY()), paper) ? 0 : 1;
    });
    EXPECT_EQ(off, 0);
}

TEST_F(TextOverArtTest, EachStatisticLiesOnItsOwnStripeInsideThePanel)
{
    BaseLayer* base = startPlaying();
    StatusLayer* status = base->getStatusLayer();
    kaze::Sprite* background = childShowing(status, "status_bg.png");
    ASSERT_NE(background, nullptr);
    const Vec2 corner = background->getBoundingBox().origin;
    const auto artAt = [&](float x, float y) { return art.at("status_bg.png", x - corner.x, y - corner.y); };
    // Each row's letters, its name's and its value's, in the screen's points.
    std::vector<Rect> rows[StatusLayer::kStatCount];
    for (int row = 1; row <= StatusLayer::kStatCount; ++row)
        for (Label* label : {status->getStatName(row), status->getStatValue(row)})
            for (const Rect& box : letterBoxes(label))
                rows[row - 1].push_back(box);
    // The panel's paper and its stripes alternate row by row: under all of a row's letters lies
    // one colour, that of the band at the row's left end, and no two rows in turn share it.
    kaze::Color4B previous;
    for (int row = 1; row <= StatusLayer::kStatCount; ++row) {
        SCOPED_TRACE(row);
        ASSERT_FALSE(rows[row - 1].empty());
        const float middle = status->getStatName(row)->getPositionY();
        const kaze::Color4B band = artAt(30.5f, middle);
        int off = 0;
        forEachPoint(rows[row - 1], [&](float x, float y) { off += sameColour(artAt(x, y), band) ? 0 : 1; });
        EXPECT_EQ(off, 0) << "points of the letters off the row's band";
        if (row > 1) {
            EXPECT_FALSE(sameColour(band, previous)) << "the same colour as the row above";
        }
        previous = band;
    }
    // The first and the last row keep a margin from the panel's border: for a few points above
    // the first row's letters and below the last's, the panel's paper or a stripe goes on.
    const kaze::Color4B paper = artAt(30.5f, status->getStatName(1)->getPositionY());
    const kaze::Color4B stripe = artAt(30.5f, status->getStatName(2)->getPositionY());
    constexpr float kMargin = 3.0f;
    float top = -1e9f;
    for (const Rect& box : rows[0])
        top = std::max(top, box.getMaxY());
    float bottom = 1e9f;
    for (const Rect& box : rows[StatusLayer::kStatCount - 1])
        bottom = std::min(bottom, box.getMinY());
    int off = 0;
    for (float x = 30.5f; x < 290.0f; x += 1.0f)
        for (float y : {top + 0.5f, top + kMargin - 0.5f, bottom - 0.5f, bottom - kMargin + 0.5f}) {
            const kaze::Color4B c = artAt(x, y);
            off += sameColour(c, paper) || sameColour(c, stripe) ? 0 : 1;
        }
    EXPECT_EQ(off, 0) << "points of the margins above the first row and below the last off the panel";
}

// Income, floors opening, the item tables, taps with their combo, and boost mode.
#include "model/GameStatus.h"

#include <algorithm>

namespace {

struct FloorItem
{
    double price;
    const char* name;
    const char* text;
};

// By floor - 1, then item - 1.
const FloorItem kFloorItems[GameStatus::kFloorCount][GameStatus::kItemCount] = {
    {{320, "高性能手机", "处理速度很快，并且设计美观的高性能智能电话。\n年轻人很喜爱！"},
     {2000, "问卷调查网站", "回答问卷调查就能积分的网站"},
     {22500, "悬赏网站", "回应网站悬赏如果中奖了说不定可以得到高额商品?"},
     {2.75e6, "点数网站", "只要登录上边的网站就能积分的服务网站。"}},
    {{7000, "免费提供", "免费登录或者免费短漫能够得到报酬。难度很低"},
     {45000, "话题商品", "在博客或者twitter上介绍电视热门商品"},
     {650000, "排名网站", "喜欢的商品类别会以排名形式进行介绍"},
     {1.24e8, "对比网站", "联盟经营高手使用的商品对比网站"}},
    {{140000, "旧书", "出售旧书发现好东西!"},
     {1.05e6, "旧服", "当地的二手商店常有令人意外的好东西"},
     {1.9e7, "手办", "GET人气电影的手办！在狂热者中能够高价卖出"},
     {5.56e9, "海外转卖", "因为汇率降低日本特产很好卖了！"}},
    {{2.92e6, "购物中心", "开大型购物中心"},
     {2.5e7, "广告出稿", "在网上打出商品广告集客"},
     {5.6e8, "SEO对策", "在搜索引擎上会优先出现的SEO对策"},
     {2.5004e11, "行销", "委托朋友评价商品「很好」"}},
    {{6.16e7, "直播", "配信框消除了呢。辛苦了。"},
     {5.8e8, "炎上", "房间内烟花满天飞。好孩子不能模仿"},
     {1.6e10, "唱了", "尝试唱了动画歌曲"},
     {1.1208e13, "舞蹈", "全力跳了妖怪体操"}},
    {{1.28e9, "游戏实况", "传统游戏实况。总之先从麦克风开始"},
     {1.36e10, "搞笑视频", "锻炼腹肌的搞笑动画"},
     {4.56e11, "即兴演出", "偶然拍下的意外映像"},
     {5.0112e14, "商品介绍", "介绍令人在意的最新商品"}},
    {{2.72e10, "免费绘画软件", "要做贴图的话先是这个"},
     {3.2e11, "数位绘图", "用数位板画出漂亮的画"},
     {1.328e13, "猫咪贴图", "似乎会受欢迎的王道贴图"},
     {2.23296e16, "液绘", "液晶设备。理想环境!"}},
    {{5.76e11, "解谜游戏", "有问题马上就能回答! 猜谜游戏"},
     {7.68e12, "小游戏", "空闲时间经常使用。"},
     {3.84e14, "照相应用", "美图功能齐备，女高中生喜爱！美图相机请多指教。"},
     {9.916928e17, "社交应用", "制作大量赚大钱!"}},
    {{1.216e13, "NISA", "少额投资非课税制度。要开始炒股先从这里开始"},
     {1.76e14, "IPO", "新公开股票。公募抽中了的话机会就来了!"},
     {1.1136e16, "举债经营100倍", "用少量资产赚大钱! 危险度也是１００倍!"},
     {4.387328e19, "内部人员", "透露内部情报的不正交易。这是犯罪"}},
    // The first price is the double one unit in the last place above 2.5088e14.
    {{250880000000000.03125, "英语", "史蒂芬大野的英语对话速成系统"},
     {4.096e15, "减肥", "结果还是会使用的常用方法"},
     {3.2256e17, "受欢迎", "100％勾搭成功恋爱教程【完全版】"},
     {1.933056e21, "赚钱", "谁都能１天赚100万円的方法"}},
    {{5.12e15, "BO联盟经营", "外国汇兑交易的一种。好孩子不能出手"},
     {9.6e16, "相亲网站", "似乎要见到了又见不到的传说网站"},
     {9.3184e18, "××联盟经营", "海外系可疑网站的联盟经营"},
     {8.4805632e22, "情报商材", "虽然有点可疑但是还原率很高"}},
};

const int kFloorItemNeed[GameStatus::kItemCount] = {10, 25, 50, 100};
const float kFloorItemRate[GameStatus::kItemCount] = {1.5f, 3.0f, 6.0f, 15.0f};

// Anti-smoking and anti-sleep item prices, by floor - 1.
const double kTroubleItemPrice[GameStatus::kFloorCount] = {35000,  1e6,    2.9e7,     8.2e8,     2.4e10,     6.96e11,
                                                           2e13,   5.792e14, 1.6768e16, 4.8384e17, 1.39776e19};
const double kRestItemPrice[GameStatus::kFloorCount] = {57500,   1.65e6,   4.8e7,     1.38e9,  4e10,      1.152e12,
                                                        3.344e13, 9.664e14, 2.7904e16, 8.064e17, 2.3296e19};

struct TapPowerItem
{
    double price;
    const char* name;
    const char* text;
};

const TapPowerItem kTapPowerItems[GameStatus::kItemCount] = {
    {6000, "职业训练", "首先在职业训练学校学习网络知识"},
    {2.4e6, "网游", "在网游上增加新戈布族朋友"},
    {9.6e8, "商务书", "在网上轻易赚钱的方法"},
    {3.84e11, "研讨会", "每秒可以赚１亿的不劳所得研讨会"},
};

struct Building
{
    const char* image;
    const char* name;
    const char* text;
};

// By the number of the floor that opened; the name of the first ends with a tab.
const Building kBuildings[GameStatus::kFloorCount] = {
    {"dialog_buil_1.png", "江户区小岩的老家\t", "在老家创业。虽然没钱但是…也没有火热的心。"},
    {"dialog_buil_2.png", "锦丝町的小公寓", "虽然离开了老家但还是称不上是公司。网速也超慢…"},
    {"dialog_buil_3.png", "上野的杂居大楼", "没有电梯好痛苦。每小时总额还只有数千円…"},
    {"dialog_buil_4.png", "秋叶原的时尚大楼", "秋叶原的新戈布族下班时间超早…"},
    {"dialog_buil_5.png", "虎门的商务大楼", "虽然在商业街但是对新戈布族没什么好处。"},
    {"dialog_buil_6.png", "西新宿的商务塔", "入口处还有星巴克。每小时总额超过亿了！"},
    {"dialog_buil_7.png", "涉谷的地标塔", "能够与IT老手并肩的新戈布族股份有限公司。到这里非常值得尊敬了。"},
    {"dialog_buil_8.png", "台场的帅气大楼", "那个公司是翻建的新社屋。一直承蒙照顾了。"},
    {"dialog_buil_9.png", "五反田新社屋", "氛围可以凌驾一流企业了。每小时总额数百亿！"},
    {"dialog_buil_10.png", "进军硅谷！", "毕竟还是IT业界的新戈布族公司。目标世界第一！"},
    {"dialog_buil_1.png", "实绩 特殊", "实绩 说明 特殊"},
};

constexpr float kComboSeconds = 30.0f;
constexpr float kBoostSeconds = 120.0f;

} // namespace

float GameStatus::getPower() const
{
    return static_cast<float>(_basePower + 1.0);
}

float GameStatus::getFacilityItemPower(int floor) const
{
    float power = 1.0f;
    for (int item = 1; item <= kItemCount; ++item)
        if (hasFacilityItem(floor, item))
            power *= getFacilityItemRate(floor, item);
    return power;
}

double GameStatus::getTotalIncome() const
{
    double total = 0.0;
    for (int floor = 1; floor <= kFloorCount; ++floor)
        total += FacilityRules::getIncome(floor, getFacilityLevel(floor), getFacilityItemPower(floor), getPower());
    return total;
}

double GameStatus::getWorkingIncome(int floor) const
{
    return FacilityRules::getWorkingIncome(floor, getFacilityLevel(floor), getTroubleNumber(floor), getRestNumber(floor),
                                           getFacilityItemPower(floor), getPower());
}

double GameStatus::getHirePrice(int floor) const
{
    return FacilityRules::getHirePrice(floor, getFacilityLevel(floor));
}

bool GameStatus::isFacilityOpen(int floor) const
{
    return floor == 1 || getFacilityLevel(floor - 1) >= FacilityRules::getOpenNeed(floor - 1);
}

int GameStatus::getOpenFacilityCount() const
{
    int count = 1;
    while (count < kFloorCount && isFacilityOpen(count + 1))
        ++count;
    return count;
}

int GameStatus::getStaffedFloorCount() const
{
    int count = 0;
    while (count < kFloorCount && getFacilityLevel(count + 1) > 0)
        ++count;
    return count > 0 ? count : 1;
}

bool GameStatus::isFacilityItemLocked(int floor, int item) const
{
    return getFacilityLevel(floor) < getFacilityItemNeed(floor, item);
}

double GameStatus::getFacilityItemPrice(int floor, int item)
{
    return kFloorItems[floor - 1][item - 1].price;
}

float GameStatus::getFacilityItemRate(int, int item)
{
    return kFloorItemRate[item - 1];
}

int GameStatus::getFacilityItemNeed(int, int item)
{
    return kFloorItemNeed[item - 1];
}

std::string GameStatus::getFacilityItemImage(int floor, int item)
{
    const std::string floorPart = floor == kFloorCount ? "b1" : std::to_string(floor);
    return "dialogItem" + floorPart + "_" + std::to_string(item) + ".png";
}

std::string GameStatus::getFacilityItemName(int floor, int item)
{
    return kFloorItems[floor - 1][item - 1].name;
}

std::string GameStatus::getFacilityItemText(int floor, int item)
{
    return kFloorItems[floor - 1][item - 1].text;
}

double GameStatus::getTroubleItemPrice(int floor)
{
    return kTroubleItemPrice[floor - 1];
}

double GameStatus::getRestItemPrice(int floor)
{
    return kRestItemPrice[floor - 1];
}

std::string GameStatus::getTroubleItemImage(int)
{
    return "kanri.png";
}

std::string GameStatus::getTroubleItemName(int)
{
    return "勤怠管理大野部长";
}

std::string GameStatus::getTroubleItemText(int)
{
    return "严格管理偷懒的新戈布族。大幅减少去抽烟室的人。";
}

std::string GameStatus::getRestItemImage(int)
{
    return "hisho.png";
}

std::string GameStatus::getRestItemName(int)
{
    return "美人秘书玛丽";
}

std::string GameStatus::getRestItemText(int)
{
    return "动机大幅UP!大量减少打瞌睡的新戈布族。\n投资失败时的退职者数量也会减少";
}

double GameStatus::getTapPowerItemPrice(int item)
{
    return kTapPowerItems[item - 1].price;
}

float GameStatus::getTapPowerItemRate(int)
{
    return 2.0f;
}

std::string GameStatus::getTapPowerItemImage(int item)
{
    return "dialogItem0_" + std::to_string(item) + ".png";
}

std::string GameStatus::getTapPowerItemName(int item)
{
    return kTapPowerItems[item - 1].name;
}

std::string GameStatus::getTapPowerItemText(int item)
{
    return kTapPowerItems[item - 1].text;
}

std::string GameStatus::getBuildingImage(int floor)
{
    return kBuildings[floor - 1].image;
}

std::string GameStatus::getBuildingName(int floor)
{
    return kBuildings[floor - 1].name;
}

std::string GameStatus::getBuildingText(int floor)
{
    return kBuildings[floor - 1].text;
}

bool GameStatus::canBuyAnyFacilityItem()
{
    const double money = getGamePoint();
    for (int floor = 1; floor <= kFloorCount; ++floor)
        for (int item = 1; item <= kItemCount; ++item)
            if (!hasFacilityItem(floor, item) && !isFacilityItemLocked(floor, item)
                && money >= getFacilityItemPrice(floor, item))
                return true;
    return false;
}

bool GameStatus::canBuyAnyItem()
{
    if (canBuyAnyFacilityItem())
        return true;
    const double money = getGamePoint();
    for (int item = 1; item <= kItemCount; ++item)
        if (!hasTapPowerItem(item) && getTapPowerItemPrice(item) <= money)
            return true;
    // The management items are offered on every floor, open or not.
    for (int floor = 1; floor <= kFloorCount; ++floor)
        if (!hasRestItem(floor) && getRestItemPrice(floor) <= money)
            return true;
    for (int floor = 1; floor <= kFloorCount; ++floor)
        if (!hasTroubleItem(floor) && getTroubleItemPrice(floor) <= money)
            return true;
    return false;
}

float GameStatus::getTapMultiplier() const
{
    float multiplier = 1.0f;
    for (int item = 1; item <= kItemCount; ++item)
        if (hasTapPowerItem(item))
            multiplier *= 2.0f;
    for (int floor = 1; floor <= kFloorCount; ++floor)
        for (int item = 1; item <= kItemCount; ++item)
            if (hasFacilityItem(floor, item))
                multiplier *= 1.05f;
    return multiplier;
}

float GameStatus::getTapPoint() const
{
    float value = getPower();
    if (getFacilityLevel(1) >= 1) {
        const float rate = FacilityRules::getTapRate(getStaffedFloorCount());
        for (int floor = 1; floor <= kFloorCount; ++floor)
            value = value + rate * static_cast<float>(getFacilityLevel(floor));
    }
    value = value * getTapMultiplier();
    const float comboBonus = static_cast<float>(_tapCombo) * 0.002f;
    return static_cast<float>(static_cast<double>(value) * (1.0 + static_cast<double>(comboBonus)));
}

void GameStatus::addTap(float value)
{
    ++_totalTapCount;
    _totalTapPoint += value;
    if (_tapCombo >= _maxTapCombo)
        _maxTapCombo = _tapCombo + 1;
    ++_tapCombo;
    _tapComboCount = 0.0f;
}

void GameStatus::addTapComboTime(float seconds)
{
    _tapComboCount += seconds;
    if (_tapComboCount >= kComboSeconds) {
        _tapCombo = 0;
        _tapComboCount = 0.0f;
    }
}

float GameStatus::getTapComboRest() const
{
    return (kComboSeconds - _tapComboCount) / kComboSeconds;
}

void GameStatus::startBoost()
{
    for (int floor = 1; floor <= kFloorCount; ++floor) {
        while (getTroubleNumber(floor) > 0)
            endTrouble(floor);
        while (getRestNumber(floor) > 0)
            endRest(floor);
    }
    _boostCount = kBoostSeconds;
}

void GameStatus::updateBoostTime(float seconds)
{
    if (_boostCount > 0.0f)
        _boostCount = std::max(_boostCount - seconds, 0.0f);
}

float GameStatus::getBoostRate() const
{
    return _boostCount > 0.0f ? 1.5f : 1.0f;
}

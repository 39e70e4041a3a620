#include "model/FacilityRules.h"

#include <cmath>

namespace {

struct FloorRow
{
    double incomePerWorker;
    double hireBasePrice;
    double hireGrowth;
    int openNeed;
    float smokeInterval;
    float sleepInterval;
    float tapFactor;
    const char* label;
    const char* name;
    const char* text;
};

// Indexed by floor - 1. The tap factor of a row belongs to that count of staffed floors.
const FloorRow kFloors[FacilityRules::kFloorCount] = {
    {0.1, 10, 1.10, 3, 120, 180, 0.01f, "1F", "1F 零用钱网站新戈布族",
     "以奖品或者赏金为目的，在悬赏、赚零用钱应用上徘徊到处获取小钱。"},
    {1, 200, 1.11, 3, 150, 210, 0.02f, "2F", "2F 联盟经营新戈布族",
     "在博客或者推特上介绍广告主的商品或者服务得出成果后接受报酬。看起来简单其实很难。"},
    {10, 4000, 1.12, 5, 180, 240, 0.04f, "3F", "3F 中介・转卖新戈布族", "进便宜货在网店或者网上拍卖高价出售获利。"},
    {100, 80000, 1.13, 5, 210, 270, 0.16f, "4F", "4F 网络销售新戈布族",
     "手工制作杂货、装饰品在网上拍卖或者EC网站上出售。iPhone壳好像很好卖？"},
    {1000, 1.6e6, 1.14, 7, 240, 300, 0.32f, "5F", "5F 主播新戈布族",
     "整天都在电脑前直播。传说没有比主播更赚钱的了。现充不能做。"},
    {1e4, 3.2e7, 1.15, 7, 270, 330, 0.64f, "6F", "6F 视频柱新戈布族",
     "主要把游戏动画或者商品说明视频公开在分享网站上。再想制造话题也不能用牙签恶作剧!"},
    {1e5, 6.4e8, 1.16, 10, 300, 360, 1.28f, "7F", "7F 贴图新戈布族",
     "要用流行的LINE贴图一发逆转。除去拒绝，发行的贴图每月收入450円…"},
    {1e6, 1.28e10, 1.17, 10, 330, 390, 2.56f, "8F", "8F 应用制作新戈布族",
     "错以为做游戏就能轻易赚钱，用杂志送的程序发布了游戏。不知道为什么第１个就有些火。"},
    {1e7, 2.56e11, 1.18, 10, 360, 420, 5.12f, "9F", "9F 股票投资新戈布族",
     "大量购买喜爱的社交游戏、动画股票赚钱。但有时会因为投稿网站上的留言亦喜亦忧使判断迟钝…"},
    {1e8, 5.12e12, 1.19, 15, 390, 450, 10.24f, "10F", "10F 情报商材新戈布族",
     "将在家赚钱的手段写成电子书进行高额出售。进化后甚至开始了讲座。甚至可能每秒赚一亿!?"},
    {1e9, 1.024e14, 1.20, 15, 420, 480, 20.48f, "", "B1F 隐秘职业新戈布族", "对灰色地带的工作也能够全部完成的新戈布族。收入也多。"},
};

const FloorRow& row(int floor)
{
    return kFloors[floor - 1];
}

// Income of one worker at work: power x (item power x the floor's income per worker).
double perWorker(int floor, float itemPower, float power)
{
    return static_cast<double>(power) * (static_cast<double>(itemPower) * row(floor).incomePerWorker);
}

} // namespace

double FacilityRules::getIncome(int floor, int workers, float itemPower, float power)
{
    return workers * perWorker(floor, itemPower, power);
}

double FacilityRules::getWorkingIncome(int floor, int workers, int smokers, int sleepers, float itemPower, float power)
{
    const double each = perWorker(floor, itemPower, power);
    return workers * each - smokers * each - sleepers * each;
}

float FacilityRules::getTroubleTime(int floor, float rate)
{
    return row(floor).smokeInterval * rate;
}

float FacilityRules::getRestTime(int floor, float rate)
{
    return row(floor).sleepInterval * rate;
}

double FacilityRules::getHirePrice(int floor, int workers)
{
    return row(floor).hireBasePrice * std::pow(row(floor).hireGrowth, static_cast<double>(workers));
}

float FacilityRules::getTapRate(int staffedFloorCount)
{
    return row(staffedFloorCount).tapFactor;
}

int FacilityRules::getOpenNeed(int floor)
{
    return row(floor).openNeed;
}

std::string FacilityRules::getCharacterImage(int floor)
{
    return "gobu" + std::to_string(floor == kFloorCount ? 0 : floor) + ".png";
}

std::string FacilityRules::getFacilityName(int floor)
{
    return row(floor).name;
}

std::string FacilityRules::getLockedName(int floor)
{
    // The floor's label followed by sixteen question marks; B1F shows the marks alone.
    return std::string(row(floor).label) + (floor == kFloorCount ? "" : " ") + "????????????????";
}

std::string FacilityRules::getFacilityText(int floor)
{
    return row(floor).text;
}

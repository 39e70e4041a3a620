/*
 * Turns an ad configuration document into an AdConfiguration and answers which network kind serves
 * each spot. Each requested key is looked up in "ad_space_key", and the word at the same index of
 * "ad_present" gives its kind.
 */
#include "shell/AdConfiguration.h"

#include <rapidjson/document.h>

namespace zentri {

const char* const kDefaultAdConfiguration =
    R"({"ex_version": "0", "advertisement": {"ad_space_key": ["GOBU01", "GOBU02", "GOBU03", "GOBU04"],)"
    R"( "ad_present": ["network1", "network1", "network1", "network2"]}})";

int AdConfiguration::kindOf(const std::string& key) const
{
    const auto found = kinds.find(key);
    // A key with no entry means kind 0, which is no ad.
    return found != kinds.end() ? found->second : 0;
}

const std::vector<std::string>& adSpotKeys()
{
    static const std::vector<std::string> keys = {"GOBU01", "GOBU02", "GOBU03", "GOBU04"};
    return keys;
}

int adKindOfWord(const std::string& word)
{
    static const struct
    {
        const char* word;
        int kind;
    } kWords[] = {{"network1", 1}, {"network2", 2}, {"network4", 4}, {"network5", 5}};
    for (const auto& entry : kWords)
        if (word == entry.word)
            return entry.kind;
    return 0;
}

AdConfiguration parseAdConfiguration(const std::string& json, const std::vector<std::string>& keys)
{
    AdConfiguration configuration;
    rapidjson::Document document;
    // Iterative: a deeply nested document must not run the stack out.
    document.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (document.HasParseError() || !document.IsObject())
        return configuration;
    // Counts as read even when "advertisement" turns out to be missing or malformed; in that case
    // every spot stays at kind 0.
    configuration.read = true;
    const auto version = document.FindMember("ex_version");
    if (version != document.MemberEnd() && version->value.IsString()) {
        configuration.hasVersionUnderReview = true;
        configuration.versionUnderReview.assign(version->value.GetString(), version->value.GetStringLength());
    }
    const auto advertisement = document.FindMember("advertisement");
    if (advertisement == document.MemberEnd() || !advertisement->value.IsObject())
        return configuration;
    const auto& spots = advertisement->value;
    const auto spotKeys = spots.FindMember("ad_space_key");
    const auto words = spots.FindMember("ad_present");
    if (spotKeys == spots.MemberEnd() || !spotKeys->value.IsArray() || words == spots.MemberEnd()
        || !words->value.IsArray())
        return configuration;
    // Example: key "GOBU04" matches index 3, whose word "network2" gives kind 2.
    for (const std::string& key : keys) {
        const auto& list = spotKeys->value;
        for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
            if (!list[i].IsString() || key != std::string(list[i].GetString(), list[i].GetStringLength()))
                continue;
            // A key whose index has no word gets no entry, as does one whose word is no text.
            if (i < words->value.Size() && words->value[i].IsString())
                configuration.kinds[key] = adKindOfWord(
                    std::string(words->value[i].GetString(), words->value[i].GetStringLength()));
            // Only the first matching index is used, so a key listed twice takes the first word.
            break;
        }
    }
    return configuration;
}

} // namespace zentri

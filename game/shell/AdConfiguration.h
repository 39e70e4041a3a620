#pragma once

#include <map>
#include <string>
#include <vector>

namespace zentri {

// The ad configuration document: the app version under store review and, per ad spot, the
// network that serves it.
//
//   {"ex_version": "1.0",
//    "advertisement": {"ad_space_key": ["GOBU01", ...], "ad_present": ["network1", ...]}}
//
// The words "network1", "network2", "network4" and "network5" name the network kinds 1, 2, 4
// and 5; any other word means no ad (kind 0).
struct AdConfiguration
{
    // False when the document could not be read or is not a JSON object: no spot has an ad and
    // the review check fails.
    bool read = false;
    // "ex_version"; empty when absent.
    std::string versionUnderReview;
    bool hasVersionUnderReview = false;
    // Spot key -> network kind, for the keys asked for that the document gives a word.
    std::map<std::string, int> kinds;

    int kindOf(const std::string& key) const;
};

// The spot keys: banner, interstitial, wall ad, pop-up.
const std::vector<std::string>& adSpotKeys();

// The network kind a word names.
int adKindOfWord(const std::string& word);

// Reads a document for the given spot keys.
AdConfiguration parseAdConfiguration(const std::string& json, const std::vector<std::string>& keys);

// The document used when no file is set: a version under review that is not this app's, every
// spot on a network that serves it, so every ad and offer of the game appears.
extern const char* const kDefaultAdConfiguration;

} // namespace zentri

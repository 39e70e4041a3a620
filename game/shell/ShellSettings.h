#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zentri {

// What the offline stand-ins of the outside services answer, and the build's identifiers the
// services are started with. A player or a test sets them in "shell.conf" in the data folder
// (lines "key = value", '#' starts a comment) or in ZENTRI_<KEY> environment variables, which
// win over the file:
//
//   movie_ready    yes | no              a rewarded movie is ready to play (yes)
//   movie_result   success | failure     how a movie that plays ends (success)
//   tweet          post | cancel | offline
//                                        what the player does with a tweet, or no network (post)
//   ad_config      path                  the ad configuration document (a relative path is in
//                                        the data folder); unset: a built-in one that shows
//                                        every kind of ad and offer
//   site           URL                   the maker's web site the game's page and the ad panels
//                                        are on
//   store_host, store_id                 the store's host and the product's id in it (review)
//   tracking_id                          the analytics tracking id
//   audience_dmid, audience_cid          the audience-data account values
//   movie_app_id                         the rewarded-movie client's application id
//   ad_service     http:// or https:// address
//                                        the ad service, whose document for this app
//                                        (<address>/ad_reference.php?app_id=3) is fetched in
//                                        place of the one ad_config names; unset: none
//
// Identifiers are empty unless set: the repository holds none.
enum class MovieResult { Success, Failure };
enum class TweetOutcome { Post, Cancel, Offline };

struct ShellSettings
{
    bool movieReady = true;
    MovieResult movieResult = MovieResult::Success;
    TweetOutcome tweet = TweetOutcome::Post;
    std::string adConfig;
    std::string adService;
    std::string site;
    std::string storeHost;
    std::string storeId;
    std::string trackingId;
    std::string audienceDmid;
    std::string audienceCid;
    std::string movieAppId;
};

// The keys above, in that order.
const std::vector<std::string>& shellSettingKeys();

// Sets one setting; empty when done, else what was wrong (the setting is left as it was).
std::string setShellSetting(ShellSettings* settings, const std::string& key, const std::string& value);

// Applies the lines of a settings file. Each line that cannot be applied is skipped and said
// in *problems, with its line number.
void applyShellSettingsText(ShellSettings* settings, const std::string& text, std::vector<std::string>* problems);

// Applies the ZENTRI_<KEY> variables that `lookup` answers (null for an unset one).
void applyShellSettingsEnvironment(ShellSettings* settings, const std::function<const char*(const char*)>& lookup,
                                   std::vector<std::string>* problems);

// The settings of a run: the defaults, then dataFolder (ending in '/') + "shell.conf" when there
// is one, then the process's environment; a relative ad_config is made dataFolder's. Problems
// are logged and skipped. Every text echoed in a problem has its control bytes escaped.
ShellSettings loadShellSettings(const std::string& dataFolder);

// Reads a small file made by a user without ever waiting: only a regular file of at most
// maxBytes is read (a pipe or a device would block or never end). False with *why otherwise.
bool readSmallFile(const std::string& path, size_t maxBytes, std::string* text, std::string* why);

} // namespace zentri

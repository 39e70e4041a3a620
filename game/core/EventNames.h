#pragma once

// The names of the custom events, without data, through which the game's screens, its dialog,
// the screens' side of the model and the app shell talk. A sender first stores in GameStatus
// what the listener needs (the selected floor, item or tap-power item).
namespace events {

// The office: a hire button (the hire dialog for the selected floor), a hire that opened the
// next floor (the selected one), and the office grown by the basement.
inline constexpr char kFacilityLevelUp[] = "facilityLevelUp";
inline constexpr char kUnlockFacility[] = "unlockFacility";
inline constexpr char kUpdateSize[] = "updateSize";

// The equipment screen's buttons: the purchase dialogs and the investment offers.
inline constexpr char kBuyFacilityItem[] = "buyFacilityItem";
inline constexpr char kBuyTroubleItem[] = "buyTroubleItem";
inline constexpr char kBuyRestItem[] = "buyRestItem";
inline constexpr char kBuyTapPowerItem[] = "buyTapPowerItem";
inline constexpr char kShowGambling[] = "showGambling";
inline constexpr char kTweetPreGambling[] = "tweetPreGambling";

// The status screen: a building of the company's history, the review dialog, the how-to guide
// opened and closed.
inline constexpr char kShowAchievement[] = "showAchievement";
inline constexpr char kShowReview[] = "showReview";
inline constexpr char kShowHowTo[] = "showHowTo";
inline constexpr char kCloseHowTo[] = "closeHowTo";

// The opening story is over (it ran out or was skipped).
inline constexpr char kEndOpening[] = "endOpening";

// Sound came back while workers sleep: their snoring starts again.
inline constexpr char kStartRestSound[] = "startRestSound";

// The model's events: every smoker back at work; the movie-reward character on a floor of the
// office or in the smoking room.
inline constexpr char kClearAllTrouble[] = "clearAllTrouble";
inline constexpr char kStartMovieRewardFacility[] = "startMovieRewardFacility";
inline constexpr char kStartMovieRewardTrouble[] = "startMovieRewardTrouble";

// The movie-reward character was tapped: the movie offer.
inline constexpr char kShowMovieReward[] = "showMovieReward";

// The app shell's later answers: the movie watched or not, the tweet posted or not.
inline constexpr char kSuccessMovieReward[] = "successMovieReward";
inline constexpr char kFailedMovieReward[] = "failedMovieReward";
inline constexpr char kSendTweet[] = "sendTweet";
inline constexpr char kCancelTweet[] = "cancelTweet";

// The app is back in the foreground and its time away is paid.
inline constexpr char kCloseReward[] = "closeReward";

} // namespace events

// The game-services identifiers of the 23 achievements and of the top-score leaderboard. The local
// client hands out no ids of its own, so these are ours: stable and readable, never to be renamed
// (a profile keeps its progress under them).
#pragma once

namespace hoofbeat {

// Groups compile-time string constants under one name, with no state and no need for an instance.
// An achievement row carries one of these pointers as its id, and the end of a run passes the
// leaderboard constant to the services when it reports the score. The literals live as long as the
// program, so a pointer to one can be stored without copying. Compare ids by their text, since
// comparing the pointers compares addresses.
class GPGSIds {
public:
    // Each string is a fixed prefix plus the constant's own name without its leading
    // "achievement_". The compiler does not check this: a string pasted twice would still build,
    // and two achievements would then share one id.
    static constexpr const char* achievement_money_grows_on_spirit_trees =
        "hoofbeat.achievement.money_grows_on_spirit_trees";
    static constexpr const char* achievement_money_money_money = "hoofbeat.achievement.money_money_money";
    static constexpr const char* achievement_young_blood = "hoofbeat.achievement.young_blood";
    static constexpr const char* achievement_youll_probably_get_fired_from_work =
        "hoofbeat.achievement.youll_probably_get_fired_from_work";
    static constexpr const char* achievement_dont_drive_while_playing_this_award =
        "hoofbeat.achievement.dont_drive_while_playing_this_award";
    static constexpr const char* achievement_mobile_master_race_award =
        "hoofbeat.achievement.mobile_master_race_award";
    static constexpr const char* achievement_lepricon_gold = "hoofbeat.achievement.lepricon_gold";
    static constexpr const char* achievement_you_deserve_a_snack = "hoofbeat.achievement.you_deserve_a_snack";
    static constexpr const char* achievement_gold_plate = "hoofbeat.achievement.gold_plate";
    static constexpr const char* achievement_business_class_soul = "hoofbeat.achievement.business_class_soul";
    static constexpr const char* achievement_bank_man = "hoofbeat.achievement.bank_man";
    static constexpr const char* achievement_zorbax_level = "hoofbeat.achievement.zorbax_level";
    static constexpr const char* achievement_quimbly_pimpin = "hoofbeat.achievement.quimbly_pimpin";
    static constexpr const char* achievement_scroodge_award = "hoofbeat.achievement.scroodge_award";
    static constexpr const char* achievement_wave_man = "hoofbeat.achievement.wave_man";
    static constexpr const char* achievement_spirit_runner = "hoofbeat.achievement.spirit_runner";
    static constexpr const char* achievement_wave_musician = "hoofbeat.achievement.wave_musician";
    static constexpr const char* achievement_zombie_apocalypse_survivor =
        "hoofbeat.achievement.zombie_apocalypse_survivor";
    static constexpr const char* achievement_buffer_overflow = "hoofbeat.achievement.buffer_overflow";
    static constexpr const char* achievement_starving_artist = "hoofbeat.achievement.starving_artist";
    static constexpr const char* achievement_pumpkin_pie = "hoofbeat.achievement.pumpkin_pie";
    static constexpr const char* achievement_coin_doubler = "hoofbeat.achievement.coin_doubler";
    static constexpr const char* achievement_one_punch_man = "hoofbeat.achievement.one_punch_man";
    // Uses its own "leaderboard" prefix, so it cannot collide with an achievement id. While the
    // player is signed in, each finished run's score is reported under it, whether or not it beats
    // the stored top score.
    static constexpr const char* leaderboard_topscore = "hoofbeat.leaderboard.topscore";
};

}  // namespace hoofbeat

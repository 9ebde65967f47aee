#include "common/coins.hpp"

#include <string>

#include "common/game_state.hpp"
#include "common/look.hpp"
#include "common/saturating.hpp"
#include "common/settings_keys.hpp"
#include "platform/store/settings_store.hpp"

namespace hoofbeat {

int bankCoins(platform::SettingsStore& store, platform::Object* coinBox, long long amount, CoinSave save) {
    gamestate::allcoins = saturatingAdd(gamestate::allcoins, amount);
    if (save == CoinSave::Always || store.hasKey(settingskeys::Coins)) {
        store.set(settingskeys::Coins, gamestate::allcoins);
        store.save();
    }
    // Else the box would hold the run's opening balance beside the end panel's new total.
    look::setText(coinBox, std::to_string(gamestate::allcoins));
    return gamestate::allcoins;
}

}  // namespace hoofbeat

#include "common/coins.hpp"

#include "common/game_state.hpp"
#include "common/saturating.hpp"
#include "common/settings_keys.hpp"
#include "platform/store/settings_store.hpp"

namespace hoofbeat {

int bankCoins(platform::SettingsStore& store, long long amount, CoinSave save) {
    gamestate::allcoins = saturatingAdd(gamestate::allcoins, amount);
    if (save == CoinSave::Always || store.hasKey(settingskeys::Coins)) {
        store.set(settingskeys::Coins, gamestate::allcoins);
        store.save();
    }
    return gamestate::allcoins;
}

}  // namespace hoofbeat

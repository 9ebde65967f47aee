// The saved coin balance: every change to game::allcoins goes through here, so each saturates the
// same way and reaches the settings store at once.
#pragma once

namespace platform {
class SettingsStore;
}

namespace hoofbeat {

// Whether a change is saved even on a store that has no "Coins" key yet.
enum class CoinSave { Always, IfKept };

// Adds amount (negative to spend) to game::allcoins, saturating at the 32-bit range, then sets
// and saves "Coins" (with IfKept only when the store already holds the key). The new balance.
int bankCoins(platform::SettingsStore& store, long long amount, CoinSave save = CoinSave::Always);

}  // namespace hoofbeat

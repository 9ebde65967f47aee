// The saved coin balance: every change to game::allcoins goes through here, so each saturates the
// same way, reaches the settings store at once and shows on the coin box.
#pragma once

namespace platform {
class Object;
class SettingsStore;
}  // namespace platform

namespace hoofbeat {

// Whether a change is saved even on a store that has no "Coins" key yet.
enum class CoinSave { Always, IfKept };

// Adds amount (negative to spend) to game::allcoins, saturating at the 32-bit range, then sets
// and saves "Coins" (with IfKept only when the store already holds the key) and shows the new
// balance on the coin box label (when there is one). The new balance.
int bankCoins(platform::SettingsStore& store, platform::Object* coinBox, long long amount,
              CoinSave save = CoinSave::Always);

}  // namespace hoofbeat

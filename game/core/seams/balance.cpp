#include <game/core/seams/balance.h>

#include <game/core/store_values.h>

#include <engine/log.h>

namespace game::seams {

namespace {
constexpr const char* kBalanceKey = "TotalMoney";
// One count for the process: the pages of whichever world is up compare with it.
uint64_t changes = 0;
}  // namespace

int32_t ReadBalance(engine::Store& store) { return store.ReadInt(kBalanceKey, 0, kCountRange); }

bool WriteBalance(engine::Store& store, int32_t coins) {
    if (coins < 0) {
        engine::LogError("Balance: refuses to store {} coins, a balance is never below 0", coins);
        return false;
    }
    store.SetInt(kBalanceKey, coins);
    ++changes;
    return true;
}

uint64_t BalanceChanges() { return changes; }

}  // namespace game::seams

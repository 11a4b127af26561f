#pragma once
// The coin balance "TotalMoney", paid and spent by the shops, the results page
// and the promotion shell, and shown by several pages. Every writer goes
// through WriteBalance, which counts the change; a page compares that count
// with the one it last showed (BalanceWatch) and reads the store only when
// the balance has moved, so a reward paid while a page is up shows within a
// frame without a store look-up in every frame.

#include <engine/store.h>

#include <cstdint>

namespace game::seams {

/// The stored balance; a value that is not a count of 0 or more is set aside
/// by the store and the balance reads 0.
int32_t ReadBalance(engine::Store& store);
/// Stores `coins` as the balance and counts a change. A negative amount is
/// refused with an error line and leaves the balance as it was; false then.
bool WriteBalance(engine::Store& store, int32_t coins);
/// How many times the balance has been written in this process.
uint64_t BalanceChanges();

/// A page's note of the balance it shows.
class BalanceWatch {
public:
    /// True at the first call and whenever the balance was written since the last call.
    bool Changed() {
        const uint64_t now = BalanceChanges();
        if (seen_ == now && !first_) return false;
        seen_ = now;
        first_ = false;
        return true;
    }

private:
    uint64_t seen_ = 0;
    bool first_ = true;
};

}  // namespace game::seams

#pragma once
// The one error a data file (scene data, settings) stops the game with.

#include <stdexcept>

namespace game {

/// Bad data in a file: the message reads "<file>: <field>: <problem>", quoting at
/// most a short excerpt of the bad value.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace game

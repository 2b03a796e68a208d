#pragma once
// The price of a game, booster pack or theme: coins, or completed rewarded videos.
namespace quarrow {

enum class PriceType { Coins = 0, Ads = 1 };

struct Price {
  PriceType type = PriceType::Coins;
  int value = 0;
};

}  // namespace quarrow

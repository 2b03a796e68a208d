#pragma once
// Shows what is still to pay of a price, with a coin or a video icon. Follows the
// player's progress from creation to destruction.
#include <string>

#include "economy/Price.h"
#include "platform/Component.h"
#include "platform/Event.h"

namespace quarrow {

class Text;

class PriceLabel : public Component {
 public:
  Ref<Text> priceText;
  Ref<GameObject> coinIcon;  // shown for coin prices
  Ref<GameObject> adsIcon;   // shown for video prices

  [[nodiscard]] const std::string& Item() const { return item_; }
  [[nodiscard]] const ::quarrow::Price& Price() const { return price_; }

  void SetPrice(const std::string& item, ::quarrow::Price price);
  // Text: the price's value less the videos already watched toward the item.
  void UpdatePrice();

  void Awake() override;
  void OnDestroy() override;

 private:
  std::string item_;
  ::quarrow::Price price_;
  ScopedConnection<> progressConnection_;
};

namespace PriceLabelNames {
inline constexpr const char* Text = "PriceText";
inline constexpr const char* CoinIcon = "CoinIcon";
inline constexpr const char* AdsIcon = "AdsIcon";
}  // namespace PriceLabelNames

// Builds the authored look of a price label under parent: an object named name, size
// layout units, centred at its anchored position, holding the coin icon, the video icon
// and the text "PriceText". The caller sets the rectangle's anchors and position.
PriceLabel* BuildPriceLabel(GameObject* parent, const char* name, Vector2 size);

}  // namespace quarrow

#pragma once
// The buy panel of a booster the player does not hold: its icon, description, pack size
// and price, sold through a monetize button.
#include <string>

#include "boosters/BoosterPreset.h"
#include "shell/ScreenUtilities.h"

namespace quarrow {

class Image;
class MonetizeButton;
class PriceLabel;
class Text;

class BoostersPanel : public Panel {
 public:
  Ref<Image> icon;
  Ref<Text> description;
  Ref<Text> count;  // "x " and the pack size
  Ref<PriceLabel> priceLabel;
  Ref<MonetizeButton> monetizeButton;

  int descriptionLineLength = 34;         // characters; the description is broken at spaces
  const BoosterPreset* preset = nullptr;  // the booster on sale; set before Show()

  // The item key of the booster on sale: the current game id and the preset's name.
  [[nodiscard]] std::string Item() const;

  void Init(const BoosterPreset& p);
  void Show() override;
  void Hide() override;
  void UpdatePanel();
  // text with line breaks at spaces, so that no line is longer than lineLength characters
  // unless one word is.
  [[nodiscard]] static std::string WrapWords(const std::string& text, std::size_t lineLength);
  // The price was paid: adds the pack's units (which arms the booster), then hides.
  void OnPurchaseComplete();

  // Connects the hide buttons only: the panel has no show toggle.
  void Awake() override;
  // Listens to the monetize button for good, and offers it the rewarded videos that are
  // watched while the panel is shown.
  void Start() override;
  void OnDestroy() override;

 private:
  std::vector<ScopedConnection<>> hideConnections_;
  ScopedConnection<> purchaseConnection_;
};

}  // namespace quarrow

/*
 * Shows the unpaid remainder of a price beside the icon of its type. SetPrice stores the item and
 * price and redraws; after Awake, each ProgressUpdate from UserProgress redraws too, until
 * OnDestroy disconnects.
 */
#include "economy/PriceLabel.h"

#include "economy/MonetizeViews.h"
#include "platform/UI.h"
#include "progress/UserProgress.h"

namespace quarrow {

void PriceLabel::SetPrice(const std::string& item, ::quarrow::Price price) {
  item_ = item;
  price_ = price;
  UpdatePrice();
}

void PriceLabel::UpdatePrice() {
  if (Text* t = priceText.Get()) {
    // Widened to 64 bits so that the subtraction cannot overflow int. A price of 5 with 2 videos
    // watched shows 3.
    const std::int64_t left = static_cast<std::int64_t>(price_.value) -
                              static_cast<std::int64_t>(UserProgress::Current().GetItemPurchaseProgress(item_));
    t->text = std::to_string(left);
  }
  if (GameObject* c = coinIcon.Get()) {
    c->SetActive(price_.type == PriceType::Coins);
  }
  if (GameObject* a = adsIcon.Get()) {
    a->SetActive(price_.type == PriceType::Ads);
  }
}

void PriceLabel::Awake() {
  // The handler captures this, so the connection must not outlive the label.
  progressConnection_ = ScopedConnection<>(UserProgress::Current().ProgressUpdate, [this] { UpdatePrice(); });
}

void PriceLabel::OnDestroy() { progressConnection_.Disconnect(); }

PriceLabel* BuildPriceLabel(GameObject* parent, const char* name, Vector2 size) {
  const BuildScope scope;
  GameObject* root = GameObject::Create(name, parent);
  root->transform().Anchor({0.5F, 0.5F}, size);
  const float icon = size.y * 0.8F;
  GameObject* coin = MonetizeViews::CoinIcon(PriceLabelNames::CoinIcon, root, icon);
  // Both icons occupy the same place at the left edge; UpdatePrice activates the one that matches
  // the price type.
  coin->transform().Anchor({0, 0.5F}, {icon, icon}, {icon / 2, 0});
  GameObject* video = MonetizeViews::VideoIcon(PriceLabelNames::AdsIcon, root, icon);
  video->transform().Anchor({0, 0.5F}, {icon, icon}, {icon / 2, 0});
  GameObject* text = GameObject::Create(PriceLabelNames::Text, root);
  text->transform().StretchToParent();
  // At height 40 the icon is 32 wide, so the text gives up 40 units of width and moves 20 to the
  // right.
  text->transform().sizeDelta = {-(icon + 8), 0};
  text->transform().anchoredPosition = {(icon + 8) / 2, 0};
  Text* label = MonetizeViews::Caption(text, "0", size.y * 0.7F, true);
  label->alignment = TextAlign::Left;

  auto* priceLabel = root->AddComponent<PriceLabel>();
  priceLabel->priceText = label;
  priceLabel->coinIcon = coin;
  priceLabel->adsIcon = video;
  return priceLabel;
}

}  // namespace quarrow

/*
 * Puts one booster up for sale and reports the paid pack. Init stores the preset and shows the
 * panel, which fills in the texts, icon and price; when the monetize button signals completion,
 * the units are booked with BoostersController. That signal is heard from Start until OnDestroy,
 * also while the content is hidden.
 */
#include "boosters/BoostersPanel.h"

#include <algorithm>

#include "boosters/BoostersController.h"
#include "economy/AdsController.h"
#include "economy/MonetizeButton.h"
#include "economy/PriceLabel.h"
#include "platform/UI.h"
#include "progress/UserProgress.h"

namespace quarrow {

void BoostersPanel::Awake() {
  hideConnections_.clear();
  for (const Ref<Button>& ref : hideButtons) {
    if (Button* b = ref.Get()) {
      hideConnections_.push_back(b->onClick.Connect(Bind(this, &BoostersPanel::Hide)));
    }
  }
}

void BoostersPanel::Start() {
  if (MonetizeButton* pay = monetizeButton.Get()) {
    purchaseConnection_ = pay->PurchaseComplete.Connect(Bind(this, &BoostersPanel::OnPurchaseComplete));
  }
  if (AdsController* ads = AdsController::Instance()) {
    ads->SetBoostersPanel(content.Get(), monetizeButton.Get());
  }
}

void BoostersPanel::OnDestroy() {
  purchaseConnection_.Disconnect();
  hideConnections_.clear();
}

std::string BoostersPanel::Item() const {
  return preset != nullptr ? UserProgress::Current().CurrentGameId() + preset->name : std::string();
}

void BoostersPanel::Init(const BoosterPreset& p) {
  preset = &p;
  Show();
}

void BoostersPanel::Show() {
  UpdatePanel();
  if (GameObject* c = content.Get()) {
    c->SetActive(true);
  }
}

void BoostersPanel::Hide() {
  if (GameObject* c = content.Get()) {
    c->SetActive(false);
  }
}

void BoostersPanel::UpdatePanel() {
  if (preset == nullptr) {
    return;
  }
  if (Image* i = icon.Get()) {
    i->sprite = preset->Icon;
  }
  if (Text* t = count.Get()) {
    t->text = "x " + std::to_string(preset->CountToBuy);
  }
  if (Text* t = description.Get()) {
    // The lower bound guards the cast: a negative length would turn into a huge one and switch
    // wrapping off.
    t->text = WrapWords(preset->Description, static_cast<std::size_t>(std::max(1, descriptionLineLength)));
  }
  const std::string item = Item();
  if (PriceLabel* label = priceLabel.Get()) {
    label->SetPrice(item, preset->Price);
  }
  // May complete the purchase at once, when videos watched before cover the price.
  if (MonetizeButton* pay = monetizeButton.Get()) {
    pay->SetPrice(item, preset->Price);
    pay->gameObject()->SetActive(true);
  }
}

// A word joins the line if it fits together with its space, otherwise it starts a new one. With a
// length of 5, "aa bb cc" first gives 2 + 1 + 2 = 5, which fits, then 5 + 1 + 2 = 8, which does
// not: "aa bb" and "cc".
std::string BoostersPanel::WrapWords(const std::string& text, std::size_t lineLength) {
  std::string out;
  std::size_t lineStart = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t space = text.find(' ', i);
    const std::size_t end = space == std::string::npos ? text.size() : space;
    const std::string word = text.substr(i, end - i);
    if (!out.empty() && out.size() - lineStart + 1 + word.size() > lineLength) {
      out += '\n';
      // The index just behind the break, so that the test above measures the current line alone.
      lineStart = out.size();
    } else if (!out.empty()) {
      out += ' ';
    }
    out += word;
    // Steps over the space; after the last word this passes the end of the text and stops the
    // loop. Two spaces in a row yield an empty word, which is placed like the others.
    i = end + 1;
  }
  return out;
}

void BoostersPanel::OnPurchaseComplete() {
  if (preset == nullptr) {
    return;
  }
  BoostersController::Instance().OnBoosterPurchased(*preset);
  Hide();
}

}  // namespace quarrow

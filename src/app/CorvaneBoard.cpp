/*
 * Turns a game's JSON preset into checked values, and those values into templates: functions that
 * build a brick, a column strip or the whole board under a given parent. Reading stops at the
 * first bad field with an AssetError that names the file and the field, so the templates can use
 * the numbers without checking them again. Making a template creates no objects; that happens at
 * each call. The templates hold copies of the values they need, so the preset may be gone by then.
 * The board template passes the brick and column templates on to its controller.
 */
#include "app/CorvaneBoard.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "board/GameController_Quarrow.h"
#include "board/InputController.h"
#include "board/NumberedBrick.h"
#include "platform/Animator.h"
#include "platform/JsonRecord.h"
#include "platform/UI.h"
#include "shell/SoundClips.h"
#include "themes/ThemePreset.h"
#include "themes/ThemedViews.h"

namespace quarrow {

namespace {

constexpr float kFrameSeconds = 1.0F / 60;
constexpr int kMaxBoardSide = 32;
constexpr Color kBackPlateTint{1, 1, 1, 0.45F};
// The board object's layout states, driven by the game selector.
constexpr float kBoardScaleBig = 1.0F;
constexpr float kBoardScaleMiddle = 0.86F;
constexpr float kBoardScaleSmall = 0.6F;
constexpr float kBoardScaleSeconds = 0.25F;
constexpr float kBoardLiftMiddle = -20;  // layout units, upwards
constexpr float kBoardLiftSmall = -40;

// ---------------------------------------------------------------- preset reading

class PresetReader {
 public:
  explicit PresetReader(std::string file) : file_(std::move(file)) {}

  // Fields are read one by one, and the first bad one throws, so a caller never gets half-read
  // values. Member and Object return references into root, which therefore has to outlive all the
  // reading below.
  GamePresetValues Read(const std::string& text) const {
    std::string error;
    const std::optional<Json> root = ParseJsonObject(text, error);
    if (!root) {
      throw AssetError(file_ + ": " + error);
    }
    GamePresetValues v;
    const Json& count = Object(Member(*root, "", "bricksCount"), "bricksCount");
    v.bricksCount.x = Int(Member(count, "bricksCount", "x"), "bricksCount.x", 1, kMaxBoardSide);
    v.bricksCount.y = Int(Member(count, "bricksCount", "y"), "bricksCount.y", 2, kMaxBoardSide);
    v.fallSpeed = Positive(*root, "", "fallSpeed");
    v.coinProbability = Number(Member(*root, "", "coinProbability"), "coinProbability");
    // Number has already refused infinities and NaN, so these two comparisons cover every bad
    // value.
    if (v.coinProbability < 0 || v.coinProbability > 1) {
      Fail("coinProbability", "must lie in 0 … 1");
    }
    v.moveDuration = Number(Member(*root, "", "moveDuration"), "moveDuration");
    // A slide step ends when all its moves have; each must outlast the frame it starts in.
    if (!(v.moveDuration > kFrameSeconds)) {
      Fail("moveDuration", "must be longer than one frame (1/60 s)");
    }
    v.spawnColumns = Bool(Member(*root, "", "spawnColumns"), "spawnColumns");
    v.swipeThreshold = NonNegative(*root, "", "swipeThreshold");
    v.moveThreshold = Positive(*root, "", "moveThreshold");

    // The whole record may be left out, and v.price then keeps its defaults. Once it is present,
    // both its type and its value are required.
    if (const auto it = root->find("price"); it != root->end()) {
      const Json& price = Object(*it, "price");
      const Json& type = Member(price, "price", "type");
      // A type that is not a string compares unequal to both names, so it ends in the same error
      // as an unknown name.
      if (type == "Coins") {
        v.price.type = PriceType::Coins;
      } else if (type == "Ads") {
        v.price.type = PriceType::Ads;
      } else {
        Fail("price.type", "expected \"Coins\" or \"Ads\"");
      }
      v.price.value = Int(Member(price, "price", "value"), "price.value", -1000000, 1000000);
    }
    if (const auto it = root->find("lastChance"); it != root->end()) {
      const Json& record = Object(*it, "lastChance");
      const Json& type = Member(record, "lastChance", "LastChanceType");
      // The string test comes first because get<std::string>() on another type would throw the
      // JSON library's own exception, without the file and field that Fail adds.
      const std::optional<LastChanceType> parsed =
          type.is_string() ? LastChanceTypeFromName(type.get<std::string>()) : std::nullopt;
      if (!parsed) {
        Fail("lastChance.LastChanceType", "expected Numbers, CrossLines, LinesHorizontal, LinesVertical or Explosion");
      }
      v.lastChance.LastChanceType = *parsed;
      // Each of the two numbers is optional by itself, whatever the type, and keeps its default
      // when absent. The contains test is required: indexing a const object with a missing key is
      // not allowed.
      if (record.contains("MaxNumber")) {
        v.lastChance.MaxNumber = Int(record["MaxNumber"], "lastChance.MaxNumber", 1, 1 << 30);
      }
      if (record.contains("LinesCount")) {
        v.lastChance.LinesCount = Int(record["LinesCount"], "lastChance.LinesCount", -1000, 1000);
      }
    }

    const Json& layout = Object(Member(*root, "", "layout"), "layout");
    GamePresetValues::Layout& l = v.layout;
    l.cellSize = Positive(layout, "layout", "cellSize");
    l.boardCenterX = NonNegative(layout, "layout", "boardCenterX");
    l.boardBottom = NonNegative(layout, "layout", "boardBottom");
    l.fieldPadding = NonNegative(layout, "layout", "fieldPadding");
    l.fieldCornerRadius = NonNegative(layout, "layout", "fieldCornerRadius");
    l.previewGap = NonNegative(layout, "layout", "previewGap");
    l.previewScale = Positive(layout, "layout", "previewScale");
    l.brickInset = NonNegative(layout, "layout", "brickInset");
    l.brickCornerRadius = NonNegative(layout, "layout", "brickCornerRadius");
    l.backPlateGrow = NonNegative(layout, "layout", "backPlateGrow");
    l.labelFontSize = Positive(layout, "layout", "labelFontSize");
    // The inset is taken off both sides: in a cell of 100 an inset of 49 leaves a body of 2, and
    // 50 would leave nothing.
    if (2 * l.brickInset >= l.cellSize) {
      Fail("layout.brickInset", "leaves no body inside the cell");
    }
    return v;
  }

 private:
  // Being noreturn, it lets the helpers below go straight on to use the value after a failed
  // check. A message reads like "Games/x.json: layout.cellSize: missing".
  [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
    throw AssetError(file_ + ": " + field + ": " + problem);
  }
  // The empty path stands for the root object, so its fields are named without a leading dot.
  static std::string PathOf(const std::string& path, const char* key) {
    return path.empty() ? std::string(key) : path + "." + key;
  }
  const Json& Member(const Json& obj, const std::string& path, const char* key) const {
    const auto it = obj.find(key);
    if (it == obj.end()) {
      Fail(PathOf(path, key), "missing");
    }
    return *it;
  }
  const Json& Object(const Json& v, const std::string& path) const {
    if (!v.is_object()) {
      Fail(path, "expected an object");
    }
    return v;
  }
  // A number written with a fraction is refused, even 3.0. The range is tested on 64 bits before
  // narrowing, so 5000000000 is reported as out of range instead of wrapping into a small int.
  int Int(const Json& v, const std::string& path, int min, int max) const {
    if (!v.is_number_integer()) {
      Fail(path, "expected an integer");
    }
    const auto n = v.get<std::int64_t>();
    if (n < min || n > max) {
      Fail(path, "must lie in " + std::to_string(min) + " … " + std::to_string(max));
    }
    return static_cast<int>(n);
  }
  // Accepts whole numbers as well as fractions. The bound of one million either way holds for
  // every float in the preset, before any tighter check by the caller.
  float Number(const Json& v, const std::string& path) const {
    if (!v.is_number()) {
      Fail(path, "expected a number");
    }
    const auto f = v.get<double>();
    if (!std::isfinite(f) || std::fabs(f) > 1e6) {
      Fail(path, "out of range");
    }
    return static_cast<float>(f);
  }
  float Positive(const Json& obj, const std::string& path, const char* key) const {
    const float f = Number(Member(obj, path, key), PathOf(path, key));
    // Tested after the conversion to float, so a value too tiny for a float, such as 1e-60, has
    // become 0 and is refused too.
    if (!(f > 0)) {
      Fail(PathOf(path, key), "must be above 0");
    }
    return f;
  }
  float NonNegative(const Json& obj, const std::string& path, const char* key) const {
    const float f = Number(Member(obj, path, key), PathOf(path, key));
    if (f < 0) {
      Fail(PathOf(path, key), "must not be negative");
    }
    return f;
  }
  bool Bool(const Json& v, const std::string& path) const {
    if (!v.is_boolean()) {
      Fail(path, "expected true or false");
    }
    return v.get<bool>();
  }

  std::string file_;
};

// ---------------------------------------------------------------- clips

AnimTrack Track(std::string target, AnimProperty property, std::vector<Keyframe> keys) {
  return AnimTrack{std::move(target), property, std::move(keys)};
}

// A track finds its part by the name of the child, and "" means the brick itself. The names must
// match those given in MakeCorvaneBrickTemplate. The middle keys lie at 0.06 and 0.07 s, so
// kBrickAnimationSeconds has to stay longer than that.
void AddBrickClips(Animator& animator) {
  const float d = kBrickAnimationSeconds;
  // A squash on touching down: wider and flatter, then back.
  animator.AddClip("Land", {d,
                            false,
                            {Track("", AnimProperty::ScaleX, {{0, 1}, {0.06F, 1.12F}, {d, 1}}),
                             Track("", AnimProperty::ScaleY, {{0, 1}, {0.06F, 0.84F}, {d, 1}})}});
  animator.AddClip("Merge", {d, false, {Track("", AnimProperty::Scale, {{0, 1}, {0.07F, 1.22F}, {d, 1}})}});
  // The brick shrinks as a whole, while the fade needs a track for each part that carries its own
  // colour.
  AnimationClip destroy{d, false, {Track("", AnimProperty::Scale, {{0, 1}, {d, 0.25F}})}};
  for (const char* part : {"Body", "Label", "LabelImage", "Back"}) {
    destroy.tracks.push_back(Track(part, AnimProperty::Alpha, {{0, 1}, {d, 0}}));
  }
  animator.AddClip("Destroy", std::move(destroy));
  // Starts and ends at scale 1, so one round joins the next without a jump.
  animator.AddClip("Blink", {0.7F, true, {Track("", AnimProperty::Scale, {{0, 1}, {0.35F, 1.08F}, {0.7F, 1}})}});
  animator.AddClip("Default", {0.05F, false, {Track("", AnimProperty::Scale, {{0, 1}, {0.05F, 1}})}});
}

// Each state eases the board from wherever it stands to its size and its height: "Middle"
// lifts the reduced board a little, "Small" more, so that what lies in front stays clear.
void AddBoardClips(Animator& animator) {
  // There is a key only at the end and none at time 0; a key at 0 would make the board jump to a
  // fixed size before easing.
  const auto to = [](float s, float y) {
    return AnimationClip{kBoardScaleSeconds,
                         false,
                         {Track("", AnimProperty::Scale, {{kBoardScaleSeconds, s}}),
                          Track("", AnimProperty::OffsetY, {{kBoardScaleSeconds, y}})}};
  };
  // Height is keyed here too, although it is 0: otherwise a board coming back from "Middle" or
  // "Small" would keep its offset.
  animator.AddClip("Big", to(kBoardScaleBig, 0));
  animator.AddClip("Middle", to(kBoardScaleMiddle, kBoardLiftMiddle));
  animator.AddClip("Small", to(kBoardScaleSmall, kBoardLiftSmall));
  // The states change as play stops (time scale 0), so they run on real time.
  animator.unscaledTime = true;
}

// A child stretched over its parent, grown (positive) or shrunk (negative) by `margin` on
// every side.
GameObject* Stretched(const char* name, GameObject* parent, float margin) {
  GameObject* obj = GameObject::Create(name, parent);
  obj->transform().StretchToParent();
  // On a stretched object sizeDelta is the difference from the parent's size, and the margin
  // counts on both sides: under a parent of 100, a margin of -4 gives 92.
  obj->transform().sizeDelta = {2 * margin, 2 * margin};
  return obj;
}

// For parts that are only looked at: with raycastTarget off, they do not catch touches meant for
// what lies behind them. The column strips and the field background are made without this helper
// and keep the component's default.
template <class G>
G* AddGraphic(GameObject* obj) {
  G* g = obj->AddComponent<G>();
  g->raycastTarget = false;
  return g;
}

}  // namespace

// The file name is used only in error messages; nothing is opened here, so a preset can be parsed
// from any text.
GamePresetValues ParseGamePreset(const std::string& text, const std::string& file) {
  return PresetReader(file).Read(text);
}

GamePresetValues LoadGamePreset(const std::string& gameId) {
  const std::string file = "Games/" + gameId + ".json";
  return ParseGamePreset(Resources::LoadText(file), file);
}

// ---------------------------------------------------------------- templates

Template MakeCorvaneBrickTemplate(const GamePresetValues& values) {
  // Copied out of values because the returned function captures them and may run long after the
  // caller's preset is gone.
  const GamePresetValues::Layout l = values.layout;
  const float moveDuration = values.moveDuration;
  return [l, moveDuration](GameObject* parent) {
    GameObject* root = GameObject::Create("Brick", parent);
    root->tag = "Square";
    root->transform().pivot = {0.5F, 0.5F};
    root->transform().sizeDelta = {l.cellSize, l.cellSize};
    auto* brick = root->AddComponent<NumberedBrick>();
    brick->moveDuration = moveDuration;

    // Created before the body, so it is drawn behind it and shows only as a rim. It starts
    // inactive.
    GameObject* back = Stretched("Back", root, l.backPlateGrow);
    auto* backImage = AddGraphic<Image>(back);
    // The radius grows with the plate, so the rim keeps an even width round the corners: a radius
    // of 10 and a growth of 4 give 14.
    backImage->cornerRadius = l.brickCornerRadius + l.backPlateGrow;
    backImage->color = kBackPlateTint;
    auto* backTint = back->AddComponent<SetThemeColor>();
    backTint->colorType = SetThemeColor::ColorType::Text;
    backTint->setAlpha = false;
    back->SetActive(false);

    auto* body = AddGraphic<Image>(Stretched("Body", root, -l.brickInset));
    body->cornerRadius = l.brickCornerRadius;

    // The series bars: pills clear of the label, the first one under the number, the
    // second one over it.
    const float bodySize = l.cellSize - 2 * l.brickInset;
    // With a cell of 100 and an inset of 5 the body is 90 and a bar is 4.05 high. The floor of 2
    // takes over for bodies below about 44, where the bar would get too thin to see.
    const float barHeight = std::max(2.0F, 0.045F * bodySize);
    for (int i = 0; i < kLastPaletteSeries; ++i) {
      GameObject* bar = GameObject::Create("SeriesBar" + std::to_string(i + 1), root);
      // Even bars go below the centre and odd ones above. There are just these two places, so a
      // third bar would land exactly on the first.
      bar->transform().Anchor({0.5F, 0.5F}, {0.36F * bodySize, barHeight},
                              {0, (i % 2 == 0 ? -0.37F : 0.37F) * bodySize});
      auto* barImage = AddGraphic<Image>(bar);
      barImage->cornerRadius = barHeight / 2;
      bar->SetActive(false);
      // Bars are stored in the order of their index, hidden, so entry 0 is "SeriesBar1".
      brick->seriesBars.emplace_back(barImage);
    }

    // As wide as the body: the label's size is chosen to fit it (NumberedBrick::LabelFontSize).
    auto* label = AddGraphic<Text>(Stretched("Label", root, -l.brickInset));
    label->bold = true;
    label->fontSize = l.labelFontSize;
    label->shrinkToFit = true;

    // Set in three times as far as the body: with a cell of 100 and an inset of 5 the picture is
    // 70 wide inside a body of 90. Like the bars, it starts hidden.
    GameObject* picture = Stretched("LabelImage", root, -3 * l.brickInset);
    auto* pictureImage = AddGraphic<Image>(picture);
    picture->SetActive(false);

    // The brick reaches its parts through these pointers, while the clips find the same parts by
    // name, so a new or renamed part may need a change in both places.
    brick->sprite = body;
    brick->label = label;
    brick->spriteBack = backImage;
    brick->labelImage = pictureImage;
    AddBrickClips(*root->AddComponent<Animator>());
    return root;
  };
}

// No size or position is set here, so whoever creates a strip has to place it. It carries a plain
// Brick, not a NumberedBrick, and so has no label or series bars.
Template MakeCorvaneColumnTemplate() {
  return [](GameObject* parent) {
    GameObject* column = GameObject::Create("Column", parent);
    column->transform().pivot = {0.5F, 0.5F};
    auto* image = column->AddComponent<Image>();
    auto* tint = column->AddComponent<SetThemeColor>();
    tint->colorType = SetThemeColor::ColorType::Empty;
    tint->setAlpha = false;
    column->AddComponent<Brick>()->sprite = image;
    return column;
  };
}

Template MakeCorvaneBoardTemplate(const GamePresetValues& values) {
  return [values](GameObject* parent) {
    const GamePresetValues::Layout& l = values.layout;
    // For example, 5 by 8 cells of 100 make a field of 500 by 800. The positions below are all
    // derived from this size.
    const Vector2 boardSize{l.cellSize * static_cast<float>(values.bricksCount.x),
                            l.cellSize * static_cast<float>(values.bricksCount.y)};

    GameObject* board = GameObject::Create("Board", parent);
    board->transform().StretchToParent();
    auto* controller = board->AddComponent<GameController_Quarrow>();
    controller->soundCollection = AddSoundCollection(board);
    // Order matters on a release: the tapped column first, then the drop.
    board->AddComponent<TapInputController>();
    auto* pointer = board->AddComponent<PointerInputController>();
    pointer->swipeThreshold = values.swipeThreshold;
    pointer->moveThreshold = values.moveThreshold;
    board->AddComponent<StandaloneInputController>();
    auto* layoutAnimator = board->AddComponent<Animator>();
    AddBoardClips(*layoutAnimator);

    GameObject* fieldObject = GameObject::Create("Field", board);
    // Placed from the parent's lower left corner by the field's centre, hence the half height:
    // with boardBottom at 300 and a height of 800 the centre lies at 700.
    fieldObject->transform().Anchor({0, 0}, boardSize, {l.boardCenterX, l.boardBottom + boardSize.y / 2});
    GameObject* background = Stretched("FieldBackGround", fieldObject, l.fieldPadding);
    auto* backgroundImage = background->AddComponent<Image>();
    backgroundImage->cornerRadius = l.fieldCornerRadius;
    background->AddComponent<SetThemeColor>()->colorType = SetThemeColor::ColorType::Field;
    // Children draw in order: the strips come before every brick spawned later.
    GameObject* columns = Stretched("Columns", fieldObject, 0);

    GameObject* preview = GameObject::Create("NextBrickPoint", board);
    const float previewSide = l.cellSize * l.previewScale;
    // The gap is measured to the edge of the scaled preview. With the field's top at 1100, a gap
    // of 20 and a cell of 100 at scale 0.6, the side is 60 and the centre lies at 1150.
    preview->transform().Anchor({0, 0}, {l.cellSize, l.cellSize},
                                {l.boardCenterX, l.boardBottom + boardSize.y + l.previewGap + previewSide / 2});
    // The point keeps the size of a full cell and is scaled as a whole, so a brick from the
    // ordinary template fits it unchanged and shrinks with it.
    preview->transform().localScale = {l.previewScale, l.previewScale, 1};

    controller->bricksCount = values.bricksCount;
    controller->fieldTransform = fieldObject;
    controller->brickTemplate = MakeCorvaneBrickTemplate(values);
    controller->coinProbability = values.coinProbability;
    // The same animator that received the "Big", "Middle" and "Small" clips above; it sits on the
    // board object, so the field and the preview scale together.
    controller->fieldAnimator = layoutAnimator;
    controller->fallSpeed = values.fallSpeed;
    controller->fieldBackGround = background;
    controller->nextBrickPoint = preview;
    controller->columnsParent = columns;
    controller->columnTemplate = MakeCorvaneColumnTemplate();
    controller->spawnColumns = values.spawnColumns;
    return board;
  };
}

}  // namespace quarrow

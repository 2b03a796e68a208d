// The resource store: asset texts by path, templates by name, and building templates.
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/WorldFixture.h"
#include "platform/internal/EngineAccess.h"

namespace quarrow {
namespace {

class ResourcesTest : public test::WorldFixture {
 protected:
  // Clears the registered templates after each test, so that a name registered by one is not found
  // by the next.
  void TearDown() override { Resources::ClearTemplates(); }
  test::TempAssets assets;
};

// Expects f to throw AssetError whose message contains every one of parts.
template <class F>
void ExpectAssetError(F f, const std::vector<std::string>& parts) {
  // Another exception type is not caught here and fails the calling test through the test
  // framework. When nothing is thrown, ADD_FAILURE records it.
  try {
    f();
    ADD_FAILURE() << "no AssetError";
  } catch (const AssetError& e) {
    for (const auto& p : parts) {
      EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what();
    }
  }
}

TEST_F(ResourcesTest, LoadsTextUnderTheRootAndNamesTheFullPathWhenItCannot) {
  assets.Write("Themes/Collection.json", "{\"themes\":[]}");
  assets.Write("Empty.json", "");
  // A directory with an asset's name exists on disk but holds no text, so it must be reported like
  // a missing file.
  std::filesystem::create_directories(assets.Path("Folder.json"));

  EXPECT_EQ(Resources::LoadText("Themes/Collection.json"), "{\"themes\":[]}");
  EXPECT_EQ(Resources::LoadText("Empty.json"), "");
  EXPECT_TRUE(Resources::Exists("Themes/Collection.json"));
  for (const char* bad : {"Missing.json", "Folder.json", "Themes/Nope.json"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Resources::Exists(bad));
    ExpectAssetError([&] { (void)Resources::LoadText(bad); }, {"cannot read asset " + assets.Path(bad).string()});
  }
}

TEST_F(ResourcesTest, AParsedAssetIsParsedAgainOnlyWhenItsTextOrRootChanged) {
  int parses = 0;
  // The value tells which parse made it.
  const auto parse = [&parses](const std::string& text, const std::string& file) {
    // Counted before the throw, so failed parses raise the number too.
    ++parses;
    if (text == "bad") {
      throw AssetError(file + " is bad");
    }
    return text + "#" + std::to_string(parses);
  };
  const auto load = [&] { return Resources::LoadParsed<std::string>("Games/A.json", parse); };

  assets.Write("Games/A.json", "one");
  EXPECT_EQ(load(), "one#1");
  EXPECT_EQ(load(), "one#1") << "the same text is not parsed again";
  // With the length unchanged, a check of file size alone would wrongly return "one#1".
  assets.Write("Games/A.json", "two");  // the same size
  EXPECT_EQ(load(), "two#2");
  assets.Write("Games/A.json", "bad");
  EXPECT_THROW((void)load(), AssetError);
  EXPECT_THROW((void)load(), AssetError) << "a failed parse is not kept";
  // One parse each for "one" and "two", and two for "bad", since the failure is tried again.
  EXPECT_EQ(parses, 4);
  assets.Write("Games/A.json", "two");
  // The failed parses did not displace the earlier result: a new parse would have given "two#5"
  // here.
  EXPECT_EQ(load(), "two#2") << "the text kept is the last one that parsed";
  {
    const test::TempAssets other;
    other.Write("Games/A.json", "two");
    // Path and text both match the kept entry, so the changed root alone forces this fifth parse.
    EXPECT_EQ(load(), "two#5") << "another root is another file";
  }
}

TEST_F(ResourcesTest, TemplatesAreFoundByNameAndBuildIndependentCopies) {
  Resources::RegisterTemplate("Coin", [](GameObject* parent) {
    GameObject* o = GameObject::Create("Coin", parent);
    GameObject::Create("Shine", o);
    return o;
  });
  ExpectAssetError([] { (void)Resources::LoadTemplate("Gem"); }, {"no template named Gem"});

  GameObject* holder = GameObject::Create("holder");
  GameObject* a = Instantiate(Resources::LoadTemplate("Coin"), holder);
  GameObject* b = Instantiate(Resources::LoadTemplate("Coin"), holder);
  ASSERT_NE(a, b);
  EXPECT_EQ(a->parent(), holder);
  EXPECT_NE(a->FindChild("Shine"), b->FindChild("Shine"));
  DestroyImmediate(a);
  // Had the two copies shared a child, destroying a would have taken it from b as well.
  EXPECT_NE(b->FindChild("Shine"), nullptr);

  Resources::ClearTemplates();
  ExpectAssetError([] { (void)Resources::LoadTemplate("Coin"); }, {"Coin"});
}

// Records what value held when Awake ran: -1 means Awake has not run, 0 means it ran before the
// builder assigned anything.
class Configured : public Component {
 public:
  int value = 0;
  int seenInAwake = -1;
  void Awake() override { seenInAwake = value; }
};

TEST_F(ResourcesTest, NestedBuildAwakesOnlyWhenTheOutermostBuildEnds) {
  const Template inner = [](GameObject* parent) {
    GameObject* o = GameObject::Create("inner", parent);
    // The assignment comes after AddComponent returns, so Awake sees it only if it is held back
    // during the build.
    o->AddComponent<Configured>()->value = 1;
    return o;
  };
  const Template outer = [&inner](GameObject* parent) {
    GameObject* o = GameObject::Create("outer", parent);
    o->AddComponent<Configured>()->value = 7;
    // The outer builder finishes configuring what the inner one made.
    GameObject* child = Instantiate(inner, o);
    // Overwrites the 1 set by the inner builder. If the end of the inner build woke its
    // components, seenInAwake would be 1 instead of 9.
    child->GetComponent<Configured>()->value = 9;
    return o;
  };
  GameObject* root = Instantiate(outer, nullptr);
  EXPECT_EQ(root->GetComponent<Configured>()->seenInAwake, 7);
  EXPECT_EQ(root->FindChild("inner")->GetComponent<Configured>()->seenInAwake, 9);
}

TEST_F(ResourcesTest, ABuilderThatThrowsDoesNotLeaveTheWorldBuilding) {
  const Template broken = [](GameObject* parent) -> GameObject* {
    // An object and a component already exist when the exception leaves the builder, so the build
    // is interrupted halfway.
    GameObject::Create("half", parent)->AddComponent<Configured>()->value = 3;
    throw std::runtime_error("authoring fault");
  };
  EXPECT_THROW((void)Instantiate(broken, nullptr), std::runtime_error);
  // The building state has to be undone on the exception path too; otherwise later components
  // would go on waiting for their Awake.
  EXPECT_FALSE(EngineAccess::IsBuilding(world));
  auto* later = GameObject::Create("later")->AddComponent<Configured>();
  EXPECT_EQ(later->seenInAwake, 0) << "a plain AddComponent awakes at once again";
}

}  // namespace
}  // namespace quarrow

// Scene graph behaviour: look-ups by name and path, world transforms through parents,
// reparenting, and template copies that share nothing with their template.
#include <gtest/gtest.h>

#include "support/Expect.h"

#include "engine/scene/Template.h"
#include "engine/scene/TemplatePool.h"
#include "support/EngineFixture.h"

using engine::Quat;
using engine::Vec3;
using testing_support::Probe;

namespace {

using testing_support::expectNear;

// The suite keeps no state of its own: scene(), engine, dir, loadScene() and frames() come from
// the fixture.
struct SceneGraph : testing_support::EngineFixture {};

TEST_F(SceneGraph, FindsByNameFirstActiveMatchAndByPath) {
  loadScene(R"({"nodes": [
    {"name": "MenuGroup", "children": [
      {"name": "MainMenu", "active": false, "children": [
        {"name": "Buttons", "children": [{"name": "Button_Play"}]}]},
      {"name": "GameOver", "children": [
        {"name": "Buttons", "children": [{"name": "Button_Play"}, {"name": "Button_Back"}]}]}]}
  ]})");
  engine::SceneNode* menus = scene().find("MenuGroup");
  ASSERT_NE(menus, nullptr);
  // Depth first, skipping inactive branches: the game-over button, not the hidden main menu's.
  EXPECT_EQ(scene().find("Button_Play"), menus->find("GameOver/Buttons/Button_Play"));
  // The written path runs from the root node down, without a leading slash.
  EXPECT_EQ(scene().find("Button_Play")->path(), "MenuGroup/GameOver/Buttons/Button_Play");
  // A path finds inactive nodes too; find() with a path wants them active.
  EXPECT_NE(menus->find("MainMenu/Buttons/Button_Play"), nullptr);
  EXPECT_NE(scene().findPath("MenuGroup/MainMenu/Buttons"), nullptr);
  EXPECT_EQ(scene().find("MenuGroup/MainMenu/Buttons"), nullptr);
  // Each miss fails at a different step: the last name under an inactive node, a step below a
  // leaf, and the very first name.
  for (const char* miss : {"MainMenu/Nothing", "GameOver/Buttons/Button_Play/Deeper", "Nope"})
    EXPECT_EQ(menus->find(miss), nullptr) << miss;
  // An empty path takes no step, so it gives the node it was asked on.
  EXPECT_EQ(menus->find(""), menus);
}

TEST_F(SceneGraph, WorldTransformsComposeThroughParents) {
  auto& parent = scene().createNode("Parent");
  auto& child = scene().createNode("Child", &parent);
  parent.setLocalPosition({10, 0, 0});
  parent.setLocalEulerAngles({0, 90, 0});
  parent.setLocalScale({2, 2, 2});
  // The parent's scale is applied first, then its turn, then its place: (0, 1, 1) doubles to (0,
  // 2, 2), the yaw of 90 makes that (2, 2, 0), and adding (10, 0, 0) gives (12, 2, 0).
  child.setLocalPosition({0, 1, 1});
  // Child's local +z lies along the parent's +x after the yaw, doubled by the scale.
  expectNear(child.position(), {12, 2, 0});
  // A direction takes the turn but not the scale, so it stays one long under a parent scaled by 2.
  expectNear(child.forward(), {1, 0, 0});
  // This sets the world place, so the local one is solved back through the parent: (-10, 0, 0)
  // from it, turned back to (0, 0, -10), halved to (0, 0, -5).
  child.setPosition({0, 0, 0});
  expectNear(child.position(), {0, 0, 0});
  expectNear(parent.inverseTransformPoint(child.position()), child.localPosition());
}

TEST_F(SceneGraph, ReparentingKeepsTheWorldPlaceWhenAsked) {
  auto& a = scene().createNode("A");
  auto& b = scene().createNode("B");
  a.setLocalPosition({5, 0, 0});
  b.setLocalPosition({0, 0, 3});
  b.setLocalEulerAngles({0, 45, 0});
  // By default the world place is kept and the local one rewritten: under a at (5, 0, 0), b's
  // local position becomes (-5, 0, 3).
  b.setParent(&a);
  expectNear(b.position(), {0, 0, 3});
  EXPECT_LT(Quat::angle(b.rotation(), Quat::euler({0, 45, 0})), 0.01f);
  EXPECT_EQ(a.child("B"), &b);
  // With false the world place is not held; b is a root again, so its world and local positions
  // are one and the same.
  b.setParent(nullptr, false);
  expectNear(b.position(), b.localPosition());
  a.setParent(&a);  // no node hangs below itself
  EXPECT_EQ(a.parent(), nullptr);
}

TEST_F(SceneGraph, MarksCountUpTheTreeAndColliderNodesListTheirChangesOnce) {
  using Mark = engine::SceneNode::Mark;
  auto& patch = scene().createNode("Patch");
  auto& group = scene().createNode("Group", &patch);
  auto& box = scene().createNode("Box", &group);
  auto& loose = scene().createNode("Loose");
  // A mark is added as a count, and the ancestors' totals rise with it: group and patch now count
  // this one too.
  box.addMark(Mark::Collider, 1);
  loose.addMark(Mark::ScreenControl, 2);
  EXPECT_EQ(patch.marksBelow(Mark::Collider), 1);
  EXPECT_EQ(patch.ownMarks(Mark::Collider), 0);
  EXPECT_EQ(patch.marksBelow(Mark::ScreenControl), 0);
  // Whatever the set-up above put on the list must not count in the checks that follow.
  scene().clearChangedColliderNodes();

  loose.setPosition({1, 0, 0});  // marked, but not for colliders
  EXPECT_TRUE(scene().changedColliderNodes().empty());
  // Patch has no collider mark itself but has one below it, so moving it lists it; the second move
  // must not list it again.
  patch.setPosition({5, 0, 0});
  patch.setPosition({6, 0, 0});
  box.setLayer(10);
  group.setActive(false);
  // The list holds the nodes the calls were made on, in the order of their first change; a layer
  // change and a switch count as well as a move.
  EXPECT_EQ(scene().changedColliderNodes(),
            (std::vector<engine::SceneNode*>{&patch, &box, &group}));
  scene().clearChangedColliderNodes();

  // The marks move with the branch: off the old chain, onto the new one.
  group.setParent(&loose);
  EXPECT_EQ(patch.marksBelow(Mark::Collider), 0);
  EXPECT_EQ(loose.marksBelow(Mark::Collider), 1);
  // The total takes in the node's own marks: these 2 sit on loose itself, not on the branch it
  // gained.
  EXPECT_EQ(loose.marksBelow(Mark::ScreenControl), 2);
  // Calling front() on an empty vector is undefined, so the test has to stop here if nothing was
  // listed.
  ASSERT_FALSE(scene().changedColliderNodes().empty());
  EXPECT_EQ(scene().changedColliderNodes().front(), &group);
  scene().clearChangedColliderNodes();

  // A listed node that is freed leaves the list.
  box.setPosition({0, 1, 0});
  // Box hangs below loose through group since the reparenting, so it goes too; a pointer left on
  // the list would dangle.
  scene().destroy(loose);
  engine->runFrame(1.0 / 60.0);
  EXPECT_TRUE(scene().changedColliderNodes().empty());
}

TEST_F(SceneGraph, TurnsAboutItsOwnUpAndAlignsUpToANormal) {
  auto& n = scene().createNode("N");
  n.setLocalEulerAngles({0, 30, 0});
  // The turn adds to the yaw already there: 30 + 60 = 90, which brings forward onto +x.
  n.rotateAboutUp(60);
  expectNear(n.forward(), {1, 0, 0});
  // The normal has unit length and leans 45 degrees from +y towards +z.
  n.setUp({0, 0.7071068f, 0.7071068f});
  expectNear(n.up(), {0, 0.7071068f, 0.7071068f});
}

TEST_F(SceneGraph, TemplateCopiesShareNothingWithTheirTemplateOrEachOther) {
  dir.write("templates/props/Crate.json", R"({"name": "Crate", "components": [
      {"type": "Probe", "tag": "crate", "value": 3, "target": "Lid", "numbers": [1, 2]}],
    "children": [{"name": "Lid", "position": [0, 1, 0]}]})");
  const engine::Template* t = scene().loadTemplate("props/Crate");
  ASSERT_NE(t, nullptr);
  engine::SceneNode& a = scene().instantiate(*t, {10, 0, 0}, Quat::euler({0, 90, 0}));
  engine::SceneNode& b = scene().instantiate(*t, {20, 0, 0}, Quat::identity());
  Probe* pa = a.getComponent<Probe>();
  Probe* pb = b.getComponent<Probe>();
  // References inside the template follow the copy.
  EXPECT_EQ(pa->target, a.child("Lid"));
  EXPECT_EQ(pb->target, b.child("Lid"));
  // Three kinds of state are changed in one copy, a plain field, a vector and a child node, and
  // each is then looked up in the other copy or the template.
  pa->value = 99;
  pa->numbers.push_back(7);
  a.child("Lid")->setLocalPosition({0, 5, 0});
  EXPECT_FLOAT_EQ(pb->value, 3);
  EXPECT_EQ(pb->numbers.size(), 2u);
  EXPECT_FLOAT_EQ(t->getComponent<Probe>()->value, 3);
  EXPECT_EQ(t->root().child("Lid")->localPosition(), (Vec3{0, 1, 0}));
  // The lid lies on the axis of the copy's yaw, so the turn does not shift it: (10, 0, 0) + (0, 5,
  // 0).
  expectNear(a.child("Lid")->position(), {10, 5, 0});
  // The same resource path gives the same loaded template.
  EXPECT_EQ(scene().loadTemplate("props/Crate"), t);
  frames(1);
  EXPECT_EQ(pa->frames, 1);
  EXPECT_EQ(t->getComponent<Probe>()->frames, 0);  // a template's own components never run
}

TEST_F(SceneGraph, TemplatePoolHandsOutWaitingCopiesAndGrowsOnlyWhenAllAreOut) {
  dir.write("templates/props/Crate.json", R"({"name": "Crate", "scale": [2, 2, 2],
    "components": [{"type": "Probe", "tag": "crate"}], "children": [{"name": "Lid"}]})");
  dir.write("templates/props/Barrel.json", R"({"name": "Barrel"})");
  const engine::Template* crate = scene().loadTemplate("props/Crate");
  const engine::Template* barrel = scene().loadTemplate("props/Barrel");
  ASSERT_TRUE(crate && barrel);
  engine::TemplatePool pool;
  // Listed twice, to be drawn more often: still two copies.
  pool.fill(scene(), {crate, barrel, crate, nullptr}, 2);
  // Two different templates times 2 copies makes 4; the repeated entry and the null add none.
  EXPECT_EQ(pool.size(), 4u);
  EXPECT_EQ(scene().find("Crate"), nullptr) << "waiting copies are switched off";
  engine->runFrame(1.0 / 60.0);
  EXPECT_EQ(pool.outCount(), 0u);

  engine::SceneNode* a = pool.take(crate, {10, 0, 0}, Quat::identity());
  engine::SceneNode* b = pool.take(crate, {20, 0, 0}, Quat::identity());
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->activeInHierarchy());
  expectNear(b->position(), {20, 0, 0});
  expectNear(b->localScale(), {2, 2, 2});
  engine::SceneNode* c = pool.take(crate, {30, 0, 0}, Quat::identity());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(pool.size(), 5u) << "all copies were out: one more is made";

  // The scale is spoilt on purpose, to show below that the next take() puts the template's own
  // scale back.
  b->setLocalScale({5, 5, 5});
  EXPECT_TRUE(pool.giveBack(*b));
  EXPECT_FALSE(b->activeSelf());
  // A node the pool did not make is refused with false.
  EXPECT_FALSE(pool.giveBack(scene().createNode("Stranger")));
  engine::SceneNode* again = pool.take(crate, {40, 0, 0}, Quat::euler({0, 90, 0}));
  EXPECT_EQ(again, b) << "the copy given back is the one handed out next";
  expectNear(again->position(), {40, 0, 0});
  expectNear(again->localScale(), {2, 2, 2});
  // Out are a, c and the copy taken again; the barrels still wait.
  EXPECT_EQ(pool.outCount(), 3u);
  EXPECT_EQ(pool.take(nullptr, {}, Quat::identity()), nullptr);
}

TEST_F(SceneGraph, ComponentReferencesFollowTheCopy) {
  // The files name a node, and the field receives the Probe on that node; the list holds a null
  // and a repeat to show that both survive copying.
  dir.write(
      "templates/Pair.json",
      R"({"name": "Pair", "components": [{"type": "Probe", "buddy": "Other", "friends": ["Other", null, "Other"]}],
    "children": [{"name": "Other", "components": [{"type": "Probe", "tag": "other"}]}]})");
  // A leading slash starts the look-up at the scene's roots, so Holder reaches a node outside its
  // own branch.
  loadScene(R"({"nodes": [{"name": "Outside", "components": [{"type": "Probe", "tag": "outside"}]},
    {"name": "Holder", "components": [{"type": "Probe", "buddy": "/Outside"}]}]})");
  const engine::Template* t = scene().loadTemplate("Pair");
  ASSERT_NE(t, nullptr);
  engine::SceneNode& copy = scene().instantiate(*t);
  EXPECT_EQ(copy.getComponent<Probe>()->buddy, copy.child("Other")->getComponent<Probe>());
  Probe* other = copy.child("Other")->getComponent<Probe>();
  EXPECT_EQ(copy.getComponent<Probe>()->friends, (std::vector<Probe*>{other, nullptr, other}));
  // Copying must leave the template's own reference pointing into the template, not into the copy.
  EXPECT_EQ(t->getComponent<Probe>()->buddy, t->root().child("Other")->getComponent<Probe>());
  // A reference out of the copied tree stays where it was.
  EXPECT_EQ(scene().find("Holder")->getComponent<Probe>()->buddy->tag, "outside");
}

TEST_F(SceneGraph, FindComponentAndTemplateFieldsInTheScene) {
  // The template has to be on disk before the scene loads, because the prefab field below is
  // filled from it.
  dir.write("templates/Coin.json", R"({"name": "Coin"})");
  loadScene(R"({"nodes": [
    {"name": "Hidden", "active": false, "components": [{"type": "Probe", "tag": "hidden"}]},
    {"name": "Shown", "components": [{"type": "Probe", "tag": "shown", "prefab": "Coin", "target": "/Hidden"}]}
  ]})");
  // Hidden comes first in the scene but is inactive, so the search passes over it and gives the
  // Probe on Shown.
  Probe* p = scene().findComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->tag, "shown");
  ASSERT_NE(p->prefab, nullptr);
  EXPECT_EQ(p->prefab->root().name(), "Coin");
  // Unlike the search above, a reference written in content may point at an inactive node.
  EXPECT_EQ(p->target, scene().findPath("Hidden"));
}

}  // namespace

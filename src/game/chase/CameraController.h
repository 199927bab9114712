// The follow camera on "Main Camera": behind and above the runner's mesh, turned with his
// heading, pulling back when a run starts and rising to a wide view when it is lost; shaken
// after impacts. The run controller calls launchGame; the player and the run controller
// call setCameraShakeImpulseValue.
#pragma once

#include <cstdint>

#include "engine/math/Vec3.h"
#include "engine/scene/Component.h"

namespace game {

class ControllerScript;
class InGameScript;

// Stored and traced as these integers.
enum class CameraState : int32_t { BeforeLaunch = 0, Running = 1, RunLost = 2 };

class CameraController : public engine::Component {
  ENGINE_COMPONENT(CameraController)

 public:
  engine::SceneNode* tCamera = nullptr;
  // "Player/PlayerRotation/PlayerMesh", which the camera follows.
  engine::SceneNode* tPlayerMesh = nullptr;
  InGameScript* hInGameScript = nullptr;
  ControllerScript* hControllerScript = nullptr;
  // What fCameraDistance eases toward: 0 before launch, 35 running, 60 after the run is lost.
  float fCameraLerpValue = 0.0f;
  // Current distance behind the runner's mesh, world units.
  float fCameraDistance = 30.0f;
  // Unit direction from the runner to the camera in the horizontal plane.
  engine::Vec3 v3CamDirection;
  // Current camera heading (local y angle), degrees.
  float fCurrentCamDir = 90.0f;
  // The camera's local tilt (x) and roll (z) as placed in the scene, degrees; read at start.
  float fCameraRotationX = 0.0f;
  float fCameraRotationZ = 0.0f;
  // Height above the runner's mesh while running, world units.
  float fCameraPositionY = 35.0f;
  // Extra world-x offset while running, world units.
  float fCameraPositionX = -10.0f;
  CameraState iCameraState = CameraState::BeforeLaunch;
  // Current shake amplitude, world units; 0 is no shake.
  float fCamShakeImpulse = 0.0f;
  // Share of each shake offset that reaches the camera, 0 to 1: 1 for full shake, less for the
  // player's reduced-shake setting. The shake draws the same random numbers either way, so a
  // run goes the same whatever the setting.
  float fShakeScale = 1.0f;

  static void describe(engine::TypeBuilder<CameraController>& t);

  void start() override;
  void update() override;
  void fixedUpdate() override;

  virtual void launchGame();
  // Codes 1 to 5 start a shake afresh with amplitudes 1, 2, 1.3, 1.5, 1.3; others do nothing.
  virtual void setCameraShakeImpulseValue(int iShakeValue);

 private:
  void CameraMain();
  // Turns a vector about y by `angletoRotate` degrees (57.3 degrees a radian); y becomes 0.
  engine::Vec3 rotateAlongY(engine::Vec3 inputVector, float angletoRotate) const;
  void shakeCamera();

  // Every collaborator was found at start; otherwise the camera stays where it is.
  bool sceneComplete_ = false;
};

}  // namespace game

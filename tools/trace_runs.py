#!/usr/bin/env python3
"""Records or compares the traces of seeded autoplay runs.

  tools/trace_runs.py record BINARY DIR   # 20 runs of 120 s, one trace file per seed in DIR
  tools/trace_runs.py compare BINARY DIR  # runs them again and reports the first line that differs

The traced fields are the runner's, the chaser's, the camera's and the run's reflected values;
pointer and node fields are left out (they name objects, not state).
"""
import os
import subprocess
import sys
import tempfile

SEEDS = [1, 2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67]
SECONDS = 120

FIELDS = {
    "Player.ControllerScript": [
        "v3BNCDefaultScale", "v3BFCDefaultScale", "fStartingWalkSpeed", "fEndingWalkSpeed",
        "fCurrentWalkAccleration", "fJumpPush", "fCurrentDistanceOnPath", "swipeControlsEnabled",
        "fCurrentWalkSpeed", "tCurrentAngle", "fJumpForwardFactor", "fCurrentUpwardVelocity",
        "fCurrentHeight", "fContactPointY", "bInAir", "bJumpFlag", "bInJump", "bInDuck",
        "bDiveFlag", "bExecuteLand", "fForwardAccleration", "CurrentDirection",
        "fHorizontalDistance", "fCurrentForwardSpeed", "fCurrentMileage", "fPitFallLerpValue",
        "fPitFallForwardSpeed", "fPitPositionX", "iDeathAnimStartTime", "iDeathAnimEndTime",
        "JumpAnimationFirstTime", "iLanePosition", "iLastLanePosition", "bMouseReleased",
        "bControlsEnabled", "directionQueue", "bDirectionQueueFlag", "fCurrentStrafePosition",
        "fSpeedMultiplier", "fduck", "fLastGroundHeight"],
    "Player.InGameScript": ["CurrentEnergy", "iLevelScore", "iPauseStatus", "iDeathStatus",
                            "iMenuStatus", "bGamePaused"],
    "Player.PowerupsMainController": ["iCurrencyUnits", "fMangetismRadius", "iPowerupCount",
                                      "bPowerupStatus", "fPowerupStartTime"],
    "Player.PatchesRandomizer": ["fPatchDistance", "fPreviousTotalDistance", "iCurrentPNum"],
    "Player.SwipeControls": ["sSwipeDirection", "iTouchStateFlag"],
    "Player.HUDController": ["fCurrentDistance", "iDivisorScore", "iDivisorCurrency"],
    "Enemy.EnemyController": ["iEnemyState", "fCosLerp", "fEnemyPosition", "fEnemyPositionX",
                              "fStumbleStartTime", "fChaseTime"],
    "Main Camera.CameraController": ["fCameraLerpValue", "fCameraDistance", "fCurrentCamDir",
                                     "fCameraRotationX", "fCameraRotationZ", "fCameraPositionY",
                                     "fCameraPositionX", "iCameraState", "fCamShakeImpulse"],
    "MenuGroup.MenuScript": ["CurrentMenu", "iResumeGameState"],
}


def trace_spec():
    return ",".join(f"{k}.{f}" for k, fs in FIELDS.items() for f in fs)


def run(binary, seed, out_path):
    cmd = [binary, "--headless", "--autoplay", "--seconds", str(SECONDS), "--seed", str(seed),
           "--trace", trace_spec(), "--summary"]
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
               ALSOFT_DRIVERS="null")
    with tempfile.TemporaryDirectory() as data:
        cmd += ["--data-dir", data]
        with open(out_path, "w") as out:
            r = subprocess.run(cmd, stdout=out, stderr=subprocess.PIPE, env=env, cwd=ROOT)
    if r.returncode != 0:
        sys.exit(f"seed {seed}: {' '.join(cmd[:8])} ... exited {r.returncode}\n"
                 + r.stderr.decode(errors="replace")[-2000:])


def first_difference(a_path, b_path):
    with open(a_path) as a, open(b_path) as b:
        for n, (la, lb) in enumerate(zip(a, b), 1):
            if la != lb:
                return n, la.rstrip(), lb.rstrip()
        rest_a, rest_b = a.readline(), b.readline()
        if rest_a or rest_b:
            return -1, rest_a.rstrip(), rest_b.rstrip()
    return None


ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("record", "compare"):
        sys.exit(__doc__)
    mode, binary, folder = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
    os.makedirs(folder, exist_ok=True)
    differing = 0
    for seed in SEEDS:
        recorded = os.path.join(folder, f"seed-{seed}.jsonl")
        if mode == "record":
            run(binary, seed, recorded)
            continue
        with tempfile.NamedTemporaryFile(suffix=".jsonl", delete=False) as tmp:
            fresh = tmp.name
        try:
            run(binary, seed, fresh)
            d = first_difference(recorded, fresh)
        finally:
            os.unlink(fresh)
        if d:
            differing += 1
            line, was, now = d
            print(f"seed {seed}: differs at line {line}\n  was {was[:600]}\n  now {now[:600]}")
        else:
            print(f"seed {seed}: same")
    if mode == "compare":
        print(f"{differing} of {len(SEEDS)} runs differ")
        sys.exit(1 if differing else 0)


if __name__ == "__main__":
    main()

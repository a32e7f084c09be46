#!/usr/bin/python3
"""Runs the installed Orca for one test session, as a user would start it, but:

  - its preferences (and the speech module below) come from PREFS_DIR, which
    holds nothing else of the user's;
  - what it says goes to PREFS_DIR/speech.txt, one utterance a line, instead
    of to a speech server (no audio, no speech-dispatcher left running);
  - it does not look for (or end) other Orcas of the same user: each test
    session has its own display and buses, and tests run side by side.

Usage: run_orca.py PREFS_DIR [DEBUG_FILE]
"""
import os
import shutil
import sys
import types

prefs = os.path.abspath(sys.argv[1])
os.makedirs(prefs, exist_ok=True)
shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "kelspeech.py"), prefs)

sys.argv = ["orca", "--user-prefs", prefs] + (["--debug-file", sys.argv[2]] if len(sys.argv) > 2 else [])
launcher = types.ModuleType("orca_launcher")
launcher.__file__ = "/usr/bin/orca"
with open("/usr/bin/orca", encoding="utf-8") as f:
    exec(compile(f.read(), "/usr/bin/orca", "exec"), launcher.__dict__)
launcher.otherOrcas = lambda: []
launcher.setProcessName = lambda name: None

# Quiet but for what the user needs: no braille, no sounds, no key echo, no
# tutorial hints after a pause; the speech goes to the module above.
from orca import orca  # noqa: E402

settings = {
    "speechServerFactory": "kelspeech",
    "speechServerInfo": None,
    "enableBraille": False,
    "enableSound": False,
    "enableKeyEcho": False,
    "enableEchoByCharacter": False,
    "enableEchoByWord": False,
    "enableTutorialMessages": False,
    "enableMnemonicSpeaking": False,
    "enablePositionSpeaking": False,
}
manager = orca.getSettingsManager()
activate = manager.activate
manager.activate = lambda prefsDir=None, customSettings={}: activate(prefsDir, {**customSettings, **settings})
sys.exit(launcher.main())

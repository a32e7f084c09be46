"""An Orca speech server that writes what would be spoken to speech.txt
beside this file, one utterance a line."""
import os

from orca import speechserver

_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "speech.txt")


def _say(text):
    text = " ".join(str(text).split())
    if text:
        with open(_path, "a", encoding="utf-8") as f:
            f.write(text + "\n")


class SpeechServer(speechserver.SpeechServer):
    _active = None

    @staticmethod
    def getFactoryName():
        return "Captured speech"

    @staticmethod
    def getSpeechServers():
        return [SpeechServer.getSpeechServer()]

    @staticmethod
    def getSpeechServer(info=None):
        if SpeechServer._active is None:
            SpeechServer._active = SpeechServer()
        return SpeechServer._active

    @staticmethod
    def shutdownActiveServers():
        SpeechServer._active = None

    def getInfo(self):
        return ["Captured speech", "kelspeech"]

    def getVoiceFamilies(self):
        return []

    def speak(self, text=None, acss=None, interrupt=True):
        if text:
            _say(text)

    def speakCharacter(self, character, acss=None):
        _say(character)

    def speakKeyEvent(self, event, acss=None):
        pass

    def sayAll(self, utteranceIterator, progressCallback):
        for context, acss in utteranceIterator:
            _say(context.utterance)

#!/usr/bin/env python3
"""Waits until a test script has ended, however it ended (SIGKILL, a test
runner's timeout), then ends what its session started: every process that
carries the session's mark, and removes
its scratch directory, which the mark names.
Usage: session_watchdog.py SCRIPT_PID XSESSION_SH MARK"""
import os
import select
import sys

pid, xsession, mark = int(sys.argv[1]), sys.argv[2], sys.argv[3]
try:
    script = os.pidfd_open(pid)
    select.select([script], [], [])  # readable once the script has ended
except ProcessLookupError:
    pass
os.execvp("bash", ["bash", "-c", 'source "$0" && end_session_processes "$1"; rm -rf "$1"', xsession, mark])

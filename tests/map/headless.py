"""Headless Chromium for brindle-map's page: Debian's chromium and
chromium-driver, driven by python3-selenium (Debian's /usr/bin/python3
module). Used by the browser test, the benchmark and the README screenshot.
"""
import importlib.util
import os
import shutil
import sys
import tempfile


class Unavailable(Exception):
    """What is missing to run a browser here."""


def Find():
    """The chromium and chromedriver programs, or Unavailable."""
    if importlib.util.find_spec("selenium") is None:
        raise Unavailable("python3-selenium is not installed for %s (Debian package python3-selenium)"
                          % sys.executable)
    chromium = os.environ.get("BRINDLE_CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    driver = os.environ.get("BRINDLE_CHROMEDRIVER") or shutil.which("chromedriver")
    if not chromium:
        raise Unavailable("chromium not found on PATH (Debian package chromium)")
    if not driver:
        raise Unavailable("chromedriver not found on PATH (Debian package chromium-driver)")
    return chromium, driver


class Browser:
    """A fresh headless Chromium with its own empty profile."""

    def __init__(self, width=1400, height=1000):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service

        chromium, driver = Find()
        self.profile = tempfile.mkdtemp(prefix="brindle-map-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        flags = ["--headless", "--disable-gpu", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--no-first-run",
                 "--user-data-dir=" + self.profile, "--window-size=%d,%d" % (width, height)]
        # Chromium will not start as root without it; it turns the sandbox
        # off, so it is given only there.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")
        for flag in flags:
            options.add_argument(flag)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service(executable_path=driver), options=options)

    def Errors(self):
        """The console's errors since the last call."""
        return [entry for entry in self.driver.get_log("browser") if entry.get("level") == "SEVERE"]

    def Close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.Close()


def RunEach(browser, tests, check):
    """Runs each of `tests` (functions of no arguments) in `browser`, so that
    one test's fault does not hide the others': an exception and any error on
    the console are each reported through check(condition, message)."""
    for test in tests:
        try:
            test()
        except Exception as error:
            check(False, "%s: %s" % (type(error).__name__, str(error).splitlines()[0] if str(error) else ""))
        errors = browser.Errors()
        check(errors == [], "console errors: %s" % errors)


if __name__ == "__main__":
    # Says what is missing to run the browser tests here, if anything.
    try:
        Find()
    except Unavailable as missing:
        print(missing)
        sys.exit(1)

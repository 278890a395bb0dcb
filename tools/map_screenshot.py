"""A picture of brindle-map's page as headless Chromium shows it, for the
README.

    /usr/bin/python3 tools/map_screenshot.py PAGE PNG [WIDTH HEIGHT]
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "map"))
import headless  # noqa: E402


def main():
    page, png = os.path.abspath(sys.argv[1]), sys.argv[2]
    width, height = (int(v) for v in sys.argv[3:5]) if len(sys.argv) >= 5 else (1100, 760)
    with headless.Browser(width, height) as browser:
        browser.driver.get("file://" + page)
        # The frame after the next one: the map is laid out and painted.
        browser.driver.execute_async_script(
            "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(done));")
        if browser.Errors():
            print("console errors: %s" % browser.Errors())
            return 1
        browser.driver.save_screenshot(png)
    return 0


if __name__ == "__main__":
    sys.exit(main())

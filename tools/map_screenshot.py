"""Pictures of brindle-map's page as headless Chromium shows it, for the
README and doc/screenshots.

    /usr/bin/python3 tools/map_screenshot.py PAGE PNG [WIDTH HEIGHT] [--hover PATH] [--phone]

--hover PATH points at the title strip of the directory at PATH (as the page
writes it, e.g. linux-source-6.1/drivers); --phone shows the page as a phone
of 390 x 844 CSS pixels does (twice as many device pixels), its top.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "map"))
import headless  # noqa: E402

PAINTED = "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(done));"


def main():
    args = sys.argv[1:]
    hover = None
    phone = "--phone" in args
    if phone:
        args.remove("--phone")
    if "--hover" in args:
        at = args.index("--hover")
        hover = args[at + 1]
        del args[at:at + 2]
    page, png = os.path.abspath(args[0]), args[1]
    width, height = (int(v) for v in args[2:4]) if len(args) >= 4 else (1100, 760)
    with headless.Browser(width, height) as browser:
        driver = browser.driver
        if phone:
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                   {"width": 390, "height": 844, "deviceScaleFactor": 2, "mobile": True})
        driver.get("file://" + page)
        driver.execute_async_script(PAINTED)
        if hover:
            from selenium.webdriver.common.action_chains import ActionChains
            from selenium.webdriver.common.by import By
            cell = driver.find_element(By.CSS_SELECTOR, '#map [data-path="%s"]' % hover)
            size = cell.size
            ActionChains(driver).move_to_element_with_offset(
                cell, -size["width"] / 2 + 40, -size["height"] / 2 + 7).perform()
            driver.execute_async_script(PAINTED)
        if browser.Errors():
            print("console errors: %s" % browser.Errors())
            return 1
        driver.save_screenshot(png)
    return 0


if __name__ == "__main__":
    sys.exit(main())

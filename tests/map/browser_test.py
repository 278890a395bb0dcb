"""brindle-map's page in a real browser: brindle on a small tree, then
brindle-map, then headless Chromium opens the page from disk.

    /usr/bin/python3 browser_test.py BRINDLE BRINDLE_MAP

Exits 77 (skipped) when Chromium, its driver or python3-selenium is missing,
unless BRINDLE_REQUIRE_ALL=1 makes that a failure.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import headless  # noqa: E402

# The tree: each file holds lines of "x;", so a module's Total is its lines.
FILES = {
    "main.c": 3,
    "util.c": 2,
    "util.h": 4,
    "empty.c": 0,  # a module of no lines: not drawn
    "lib/a.c": 5,
    "lib/net/b.c": 7,
    "tools/gen/g.c": 4,  # tools has no files of its own
}
NOTES = "// a comment\n" * 2  # docs.h: 2 lines of comment, no code
FIRST_VIEW = {
    ("./docs", "module", "2"),
    ("./main", "module", "3"),
    ("./util", "module", "6"),
    ("./lib", "directory", "12"),
    ("./lib/a", "module", "5"),
    ("./lib/net", "directory", "7"),
    ("./lib/net/b", "module", "7"),
    ("./tools", "directory", "4"),
    ("./tools/gen", "directory", "4"),
    ("./tools/gen/g", "module", "4"),
}
LIB_VIEW = {
    ("./lib/a", "module", "5"),
    ("./lib/net", "directory", "7"),
    ("./lib/net/b", "module", "7"),
}

failures = []


def Check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


def Rectangles(driver):
    from selenium.webdriver.common.by import By
    cells = driver.find_elements(By.CSS_SELECTOR, "#map [data-kind]")
    return [(c.get_attribute("data-path"), c.get_attribute("data-kind"), c.get_attribute("data-total"))
            for c in cells]


def CheckView(driver, expected, what):
    found = Rectangles(driver)
    Check(len(found) == len(set(found)), "%s: a rectangle drawn twice: %s" % (what, sorted(found)))
    Check(set(found) == expected, "%s: rectangles %s, expected %s" % (what, sorted(found), sorted(expected)))


def Cell(driver, path):
    from selenium.webdriver.common.by import By
    return driver.find_element(By.CSS_SELECTOR, '#map [data-path="%s"]' % path)


def ClickTitle(driver, cell):
    """A real click on a directory's title strip, which no child covers."""
    from selenium.webdriver.common.action_chains import ActionChains
    size = cell.size
    ActionChains(driver).move_to_element_with_offset(
        cell, -size["width"] / 2 + 6, -size["height"] / 2 + 6).click().perform()


def main():
    brindle, brindle_map = (os.path.abspath(p) for p in sys.argv[1:3])
    try:
        headless.Find()
    except headless.Unavailable as missing:
        if os.environ.get("BRINDLE_REQUIRE_ALL") == "1":
            print("FAILED: the browser test cannot run here: %s" % missing)
            return 1
        print("SKIPPED: the browser test: %s" % missing)
        return 77

    from selenium.webdriver.common.by import By
    work = tempfile.mkdtemp(prefix="brindle-map-browser-")
    try:
        for name, lines in FILES.items():
            path = os.path.join(work, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write("x;\n" * lines)
        with open(os.path.join(work, "docs.h"), "w") as f:
            f.write(NOTES)
        os.makedirs(os.path.join(work, "docs"))  # a directory without sources: not shown
        subprocess.run([brindle, "/S"], cwd=work, check=True, stdout=subprocess.DEVNULL)
        subprocess.run([brindle_map], cwd=work, check=True)
        page = os.path.join(work, "brindle.html")

        with headless.Browser() as browser:
            driver = browser.driver
            driver.get("file://" + page)
            Check(browser.Errors() == [], "console errors on load: %s" % browser.Errors())
            loaded = driver.execute_script("return performance.getEntriesByType('resource').map(e => e.name)")
            Check(loaded == [], "the page loads other files: %s" % loaded)
            CheckView(driver, FIRST_VIEW, "first view")
            Check(driver.find_element(By.ID, "summary").text.startswith("7 modules, 6 directories scanned"),
                  "totals: %r" % driver.find_element(By.ID, "summary").text)

            from selenium.webdriver.common.action_chains import ActionChains
            ActionChains(driver).move_to_element(Cell(driver, "./main")).perform()
            tip = driver.find_element(By.ID, "tip")
            Check(tip.is_displayed() and tip.text.startswith("./main") and "Cmt/CL" in tip.text,
                  "hover: %r" % tip.text)

            ClickTitle(driver, Cell(driver, "./lib"))
            CheckView(driver, LIB_VIEW, "after a click on ./lib")
            crumb = driver.find_element(By.ID, "breadcrumb")
            Check(crumb.text.replace("\n", "") == "./lib", "breadcrumb: %r" % crumb.text)

            where = driver.execute_script("return decodeURIComponent(location.hash)")
            Check(where == "#./lib", "the address after the click ends in %r" % where)

            driver.back()
            CheckView(driver, FIRST_VIEW, "back up by the browser's Back")
            driver.forward()
            CheckView(driver, LIB_VIEW, "forward again")
            driver.get("file://" + page + "#" + "./lib/net")
            driver.refresh()
            CheckView(driver, {("./lib/net/b", "module", "7")}, "opened at #./lib/net")

            crumb = driver.find_element(By.ID, "breadcrumb")
            crumb.find_element(By.TAG_NAME, "button").click()
            CheckView(driver, FIRST_VIEW, "back up by the breadcrumb")

            rows = driver.find_elements(By.CSS_SELECTOR, "#table tbody tr")
            Check(len(rows) == 11, "table rows: %d, expected 11 (4 directories, 7 modules)" % len(rows))
            # Sorted by a click on a column heading: Commt, largest first.
            heading = [th for th in driver.find_elements(By.CSS_SELECTOR, "#table th") if th.text == "Commt"][0]
            heading.click()
            first = driver.find_element(By.CSS_SELECTOR, "#table tbody tr td:nth-child(2)").text
            Check(first == "./docs", "sorted by Commt, the first row is %r" % first)

            # By code lines, the module of comments alone covers no area.
            from selenium.webdriver.support.ui import Select
            Select(driver.find_element(By.ID, "area")).select_by_visible_text("Code")
            CheckView(driver, FIRST_VIEW - {("./docs", "module", "2")}, "area by Code")
            Check(browser.Errors() == [], "console errors: %s" % browser.Errors())

            # A report without a module: a page that says so.
            empty = os.path.join(work, "none")
            os.makedirs(empty)
            subprocess.run([brindle], cwd=empty, check=True, stdout=subprocess.DEVNULL)
            subprocess.run([brindle_map], cwd=empty, check=True)
            driver.get("file://" + os.path.join(empty, "brindle.html"))
            CheckView(driver, set(), "a report without a module")
            said = driver.find_element(By.ID, "nothing").text
            Check(said == "The report holds no module.", "without a module the page says %r" % said)
            Check(browser.Errors() == [], "console errors without a module: %s" % browser.Errors())
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        return 1
    print("browser test: all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

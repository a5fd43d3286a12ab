#!/usr/bin/python3
"""Every lint output against its format's published schema and rules.

Runs `aethrian-cli lint` ($AETHRIAN_CLI) on the examples and on a server whose names, rule names
and messages hold what each format must escape (controls, "::", "%", bytes that are not UTF-8,
quotes, "<", "&"), in every format, and checks: SARIF against the OASIS 2.1.0 schema with its
paths resolving from the folder the lint ran in, the Code Quality report against GitLab's
documented fields, JUnit XML against the XSD CI servers read, workflow commands against GitHub's
escaping, the text report and the JSON report; and that all of them report the same findings.
Usage: check_report_formats.py SOURCE_DIR (the schemas are in SOURCE_DIR/tests/data/schemas).
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

import jsonschema
from lxml import etree

CLI = os.environ["AETHRIAN_CLI"]
SOURCE = sys.argv[1]
SCHEMAS = os.path.join(SOURCE, "tests", "data", "schemas")
problems = []


def problem(where, what):
    problems.append(f"{where}: {what}")


def lint(cwd, *args):
    run = subprocess.run([CLI, "lint", *args], cwd=cwd, capture_output=True)
    if run.returncode != 1:
        problem(" ".join(args), f"exit {run.returncode}, expected 1: {run.stderr[:300]!r}")
    return run.stdout


def plain(text):
    """Whether `text` holds nothing a format shows escaped (controls, backslashes, non-characters)."""
    return not re.search(r"[\x00-\x1f\x7f-\x9f\\\ufffe\uffff]", text)


def check_json(where, out):
    report = json.loads(out)
    for f in report["findings"]:
        if not re.fullmatch(r"[0-9a-f]{16}", f.get("identity") or ""):
            problem(where, f"finding without an identity: {f}")
    if report["summary"]["total"] != len(report["findings"]):
        problem(where, "summary total differs from the findings listed")
    return report


def check_text(where, out, report):
    lines = out.split(b"\n")
    if lines[-1] != b"" or not lines[-2].startswith(b"lint: "):
        problem(where, "the summary is not the last line")
    if len(lines) - 2 != len(report["findings"]):
        problem(where, f"{len(lines) - 2} finding lines for {len(report['findings'])} findings")
    for line in lines:
        try:
            line.decode("utf-8")  # a byte that is not UTF-8 is printed escaped
        except UnicodeDecodeError:
            problem(where, f"not UTF-8: {line!r}")
        if re.search(rb"[\x00-\x08\x0a-\x1f\x7f]|\xc2[\x80-\x9f]", line):
            problem(where, f"a control reaches the terminal: {line!r}")


# GitHub's workflow commands: "::command key=value,...::message" on a line of its own; a
# property escapes "%", CR, LF, ":" and ",", a message "%", CR and LF.
COMMAND = re.compile(r"::(error|warning|notice) ([^:]*)::(.*)")


def unescape(value):
    return re.sub(r"%(25|0D|0A|3A|2C)", lambda m: chr(int(m.group(1), 16)), value)


def check_github(where, out, report):
    lines = out.decode("utf-8").split("\n")
    if lines[-1] != "" or not lines[-2].startswith("lint: "):
        problem(where, "the summary is not the last line of its own")
    commands = lines[:-2]
    if len(commands) != len(report["findings"]):
        problem(where, f"{len(commands)} commands for {len(report['findings'])} findings")
    for line, finding in zip(commands, report["findings"]):
        match = COMMAND.fullmatch(line)
        if not match or re.search(r"[\x00-\x08\x0a-\x1f\x7f-\x9f]", line):  # a tab may stay
            problem(where, f"not one command: {line!r}")
            continue
        properties = {}
        for pair in match.group(2).split(","):
            key, _, value = pair.partition("=")
            if re.search(r"%(?!25|0D|0A|3A|2C)", value):
                problem(where, f"property {key} keeps a raw '%': {line!r}")
            properties[key] = unescape(value)
        if re.search(r"%(?!25|0D|0A)", match.group(3)):
            problem(where, f"the message keeps a raw '%': {line!r}")
        if properties.get("title") != finding["check"]:
            problem(where, f"title {properties.get('title')!r} for {finding['check']!r}")
        if plain(finding["file"]) and properties.get("file") != finding["file"].removeprefix("./"):
            problem(where, f"file {properties.get('file')!r} for {finding['file']!r}")
        if plain(finding["message"]) and unescape(match.group(3)) != finding["message"]:
            problem(where, f"message {match.group(3)!r} for {finding['message']!r}")


def resolves(path, cwd):
    return os.path.isfile(os.path.join(os.fsencode(cwd), path))


def check_sarif(where, out, report, cwd):
    sarif = json.loads(out)
    with open(os.path.join(SCHEMAS, "sarif-schema-2.1.0.json")) as f:
        schema = json.load(f)
    for error in jsonschema.Draft4Validator(schema).iter_errors(sarif):
        problem(where, f"SARIF schema: {error.message} at {list(error.absolute_path)}")
    run = sarif["runs"][0]
    rules = [r["id"] for r in run["tool"]["driver"]["rules"]]
    if len(rules) != len(set(rules)):
        problem(where, "a rule is described twice")
    if len(run["results"]) != len(report["findings"]):
        problem(where, "results differ from the findings")
    for result, finding in zip(run["results"], report["findings"]):
        if result["ruleId"] not in rules or result["ruleId"] != finding["check"]:
            problem(where, f"result of rule {result['ruleId']!r} for {finding['check']!r}")
        uri = result["locations"][0]["physicalLocation"]["artifactLocation"]["uri"]
        path = urllib.parse.unquote_to_bytes(uri.removeprefix("file://"))
        if not resolves(path, cwd):
            problem(where, f"{uri!r} leads to no file from the folder the lint ran in")
        if plain(finding["message"]) and result["message"]["text"] != finding["message"]:
            problem(where, f"message {result['message']['text']!r}")


def check_gitlab(where, out, report, cwd):
    if out.startswith(b"\xef\xbb\xbf"):
        problem(where, "a byte-order mark, which GitLab refuses")
    issues = json.loads(out)
    with open(os.path.join(SCHEMAS, "gitlab-code-quality.json")) as f:
        schema = json.load(f)
    for error in jsonschema.Draft7Validator(schema).iter_errors(issues):
        problem(where, f"Code Quality schema: {error.message} at {list(error.absolute_path)}")
    if len({i["fingerprint"] for i in issues}) != len(issues):
        problem(where, "fingerprints are not unique")
    if len(issues) != len(report["findings"]):
        problem(where, "issues differ from the findings")
    for issue, finding in zip(issues, report["findings"]):
        path = issue["location"]["path"]
        if plain(path) and not resolves(os.fsencode(path), cwd):
            problem(where, f"{path!r} leads to no file from the folder the lint ran in")
        if issue["check_name"] != finding["check"]:
            problem(where, f"check {issue['check_name']!r} for {finding['check']!r}")
        if plain(finding["message"]) and issue["description"] != finding["message"]:
            problem(where, f"description {issue['description']!r}")


def check_junit(where, out, report):
    try:
        doc = etree.fromstring(out)
    except etree.XMLSyntaxError as e:
        problem(where, f"not well-formed XML: {e}")
        return
    schema = etree.XMLSchema(etree.parse(os.path.join(SCHEMAS, "junit-10.xsd")))
    if not schema.validate(doc):
        for error in schema.error_log:
            problem(where, f"JUnit XSD: line {error.line}: {error.message}")
    tests = failures = 0
    for suite in doc.iter("testsuite"):
        cases = suite.findall("testcase")
        failed = suite.findall("testcase/failure")
        if suite.get("tests") != str(len(cases)) or suite.get("failures") != str(len(failed)):
            problem(where, f"suite {suite.get('name')!r} miscounts its cases or failures")
        tests += len(cases)
        failures += len(failed)
    if doc.get("tests") != str(tests) or doc.get("failures") != str(failures):
        problem(where, "the totals miscount the suites'")
    if failures != len(report["findings"]):
        problem(where, f"{failures} failures for {len(report['findings'])} findings")
    messages = [f.get("message") for f in doc.iter("failure")]
    for finding in report["findings"]:
        if plain(finding["message"]) and finding["message"] not in messages:
            problem(where, f"no failure says {finding['message']!r}")


def check_all(name, cwd, folder):
    report = check_json(f"{name} json", lint(cwd, folder, "--format", "json"))
    check_text(f"{name} text", lint(cwd, folder), report)
    check_github(f"{name} github", lint(cwd, folder, "--format", "github"), report)
    check_sarif(f"{name} sarif", lint(cwd, folder, "--format", "sarif"), report, cwd)
    check_gitlab(f"{name} gitlab", lint(cwd, folder, "--format", "gitlab"), report, cwd)
    check_junit(f"{name} junit", lint(cwd, folder, "--format", "junit"), report)
    return report


def toml(text):
    return json.dumps(text, ensure_ascii=False)  # a JSON string is a TOML basic string


def hostile_server(root):
    """A server whose every name holds what some format must escape."""
    hostile = "::error file=x,line=1::y %0A %25 \"q\" 'a' <b>&amp; é"
    srv = os.path.join(root, "srv")
    side = os.path.join(os.fsencode(srv), b"d\x1b]0;t\x07::warning::x%0A\"q'<&>\xff")
    os.makedirs(side)
    os.makedirs(os.path.join(root, "outside"))
    npc = open(os.path.join(SOURCE, "examples", "npcdata.txt"), "rb").read()
    names = [b"orc_grunt", b"porta", b"karik", b"blue_wolf", b"cave_bat"]
    for i, name in enumerate(names):
        npc = npc.replace(b"[" + name + b"]", b"[" + name + b"\x1b[2J::<&>\"%25\xc3\xa9\xff" +
                          str(i).encode() + b"]")
    with open(os.path.join(srv, "npcdata.txt"), "wb") as f:
        f.write(npc)
    with open(os.path.join(srv, "itemdata.txt"), "wb") as f:  # an ID that ends a check
        f.write(b"item_begin\tetcitem\tx1\t[a<&>\xff]\titem_end\n")
    with open(os.path.join(side, b"npcpos.txt"), "wb") as f:
        f.write(b"npc_begin\t[gh<o>st&\"%0A::\x1b]0;x\x07\xfe]\tnpc_end\n")
    with open(os.path.join(root, "outside", "npcgrp.txt"), "w") as f:
        f.write("secret\n")
    os.symlink(os.path.join("..", "outside", "npcgrp.txt"), os.path.join(srv, "npcgrp.txt"))
    message = toml("{name} \x1b]0;x\x07\r\n" + hostile)
    with open(os.path.join(srv, "aethrian-lint.toml"), "w") as f:
        for severity in ("info", "warning"):
            name = toml("r:" + severity + "," + hostile)
            f.write(f"[[rule]]\nname = {name}\nfile = \"npcdata\"\nwhere = [\"level > 0\"]\n"
                    f"message = {message}\nseverity = \"{severity}\"\n")


def main():
    check_all("examples", SOURCE, "examples")
    work = tempfile.mkdtemp()
    try:
        hostile_server(work)
        report = check_all("hostile", work, "srv")
        checks = {f["check"] for f in report["findings"]}
        for expected in ("outside-folder", "item-duplicates", "monsters-exist"):
            if expected not in checks:
                problem("hostile", f"the server no longer gives a {expected} finding")
        if len([c for c in checks if c.startswith("r:")]) != 2:
            problem("hostile", "the server's own rules found nothing")
    finally:
        shutil.rmtree(work)
    for p in problems:
        print(p)
    print(f"report formats: {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

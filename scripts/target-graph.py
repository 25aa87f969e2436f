#!/usr/bin/env python3
"""Prints the project's target graph, made by CMake itself: each target of the plug-in and the
host (no tests, benchmarks or fuzzers), the folder its sources are in, and the targets it links.

    target-graph.py                 print the graph
    target-graph.py --check README  fail when README's graph (between its target-graph marks)
                                    differs from the printed one
    target-graph.py --update README write the graph into README

The links come from `cmake --graphviz`, the folders from CMake's file API, both from one
configure of a scratch build folder.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BEGIN = "<!-- target-graph: made by scripts/target-graph.py --update README.md -->"
END = "<!-- end of target-graph -->"


def configure(build):
    query = os.path.join(build, ".cmake", "api", "v1", "query")
    os.makedirs(query)
    open(os.path.join(query, "codemodel-v2"), "w").close()
    subprocess.run(["cmake", "-S", TOP, "-B", build, "-DPEEC_TESTS=OFF", "-DPEEC_BENCH=OFF",
                    "--graphviz=" + os.path.join(build, "targets.dot")],
                   check=True, stdout=subprocess.DEVNULL)


def links(build):
    """Target name -> names of the targets it links, from the graphviz file."""
    names, edges = {}, {}
    with open(os.path.join(build, "targets.dot")) as dot:
        for line in dot:
            node = re.match(r'\s*"(node\d+)" \[ label = "([^"]+)"', line)
            if node:
                names[node.group(1)] = node.group(2)
            edge = re.match(r'\s*"(node\d+)" -> "(node\d+)"', line)
            if edge:
                edges.setdefault(edge.group(1), []).append(edge.group(2))
    graph = {names[n]: [] for n in names}
    for source, targets in edges.items():
        for target in targets:
            if names[target] not in graph[names[source]]:
                graph[names[source]].append(names[target])
    return graph


def folders(build):
    """Target name -> the folder that holds its sources, from the file API's reply."""
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    index = sorted(f for f in os.listdir(reply) if f.startswith("index-"))[-1]
    with open(os.path.join(reply, index)) as f:
        codemodel = json.load(f)["reply"]["codemodel-v2"]["jsonFile"]
    with open(os.path.join(reply, codemodel)) as f:
        configuration = json.load(f)["configurations"][0]
    found = {}
    for target in configuration["targets"]:
        with open(os.path.join(reply, target["jsonFile"])) as f:
            detail = json.load(f)
        paths = [os.path.dirname(s["path"]) for s in detail.get("sources", [])
                 if not os.path.isabs(s["path"]) and not s.get("isGenerated")]
        if paths:
            found[detail["name"]] = os.path.commonpath(paths) + "/"
    return found


def render(graph, where):
    ours = [t for t in graph if t in where]
    # Lower layers first: a target comes after everything it links.
    ordered, seen = [], set()

    def visit(target):
        if target in seen:
            return
        seen.add(target)
        for dependency in sorted(graph[target]):
            if dependency in where:
                visit(dependency)
        ordered.append(target)

    for target in sorted(ours):
        visit(target)
    width = max(len(t) for t in ordered)
    folder_width = max(len(where[t]) for t in ordered)
    lines = []
    for target in ordered:
        linked = ", ".join(graph[target]) or "-"
        lines.append(f"{target:<{width}}  {where[target]:<{folder_width}}  -> {linked}")
    return "\n".join(lines)


def main():
    with tempfile.TemporaryDirectory() as build:
        configure(build)
        text = render(links(build), folders(build))
    if len(sys.argv) == 1:
        print(text)
        return 0
    mode, readme = sys.argv[1], sys.argv[2]
    with open(readme) as f:
        content = f.read()
    pattern = re.compile(re.escape(BEGIN) + r"\n```\n(.*?)\n```\n" + re.escape(END), re.S)
    shown = pattern.search(content)
    if shown is None:
        print(f"{readme}: no target graph between its marks", file=sys.stderr)
        return 1
    if mode == "--check":
        if shown.group(1) != text:
            print(f"{readme}'s target graph is not the build's; run "
                  f"scripts/target-graph.py --update {readme}. The build's graph:\n{text}",
                  file=sys.stderr)
            return 1
        return 0
    with open(readme, "w") as f:
        f.write(content[:shown.start(1)] + text + content[shown.end(1):])
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""Loopback self-test: a script that raises is reported as broken (exit 2)."""


def run(peer):
    raise ValueError("deliberately broken script")

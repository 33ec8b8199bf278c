"""Layout rules: a broken rule stops the generator with the file and the rule named."""
import numpy as np


class RuleError(Exception):
    pass


def require(condition, file, rule):
    if not condition:
        raise RuleError(f"{file}: rule broken: {rule}")


def require_values(array, allowed, file, what):
    """Every value of array lies in the set allowed."""
    values = np.unique(np.asarray(array))
    bad = [int(v) for v in values if int(v) not in allowed]
    require(not bad, file, f"{what} uses only {describe(allowed)} (found {bad[:8]})")


def describe(allowed):
    """{0, 150, 151, 152} -> "0, 150-152"."""
    ordered = sorted(allowed)
    runs = []
    for value in ordered:
        if runs and value == runs[-1][1] + 1:
            runs[-1][1] = value
        else:
            runs.append([value, value])
    return ", ".join(f"{a}" if a == b else f"{a}-{b}" for a, b in runs)

"""The module as editors and help() see it: every call documented, and the type stub naming
every public name of the module, each function with as many forms as the module has."""

import ast
import collections
import os
import re

import tirn


def public_functions():
    return {name: value for name, value in vars(tirn).items()
            if not name.startswith("_") and callable(value) and not isinstance(value, type)}


def forms(function):
    """Each form's signature line and the documentation under it, from pybind11's docstring."""
    doc = function.__doc__
    if doc.startswith(f"{function.__name__}(*args, **kwargs)\nOverloaded function."):
        parts = re.split(rf"^\d+\. (?={function.__name__}\()", doc, flags=re.M)[1:]
    else:
        parts = [doc]
    return [part.strip().split("\n", 1) for part in parts]


def test_every_form_of_every_call_is_documented():
    for name, function in public_functions().items():
        for form in forms(function):
            assert len(form) == 2 and form[1].strip(), f"{form[0]} has no documentation"


def test_the_stub_has_every_name_and_form():
    stub_path = os.path.join(os.path.dirname(tirn.__file__), "tirn.pyi")
    with open(stub_path) as stub_file:
        stub = ast.parse(stub_file.read())
    stub_forms = collections.Counter(
        node.name for node in stub.body if isinstance(node, ast.FunctionDef))
    stub_names = set(stub_forms)
    for node in stub.body:
        if isinstance(node, ast.ClassDef):
            stub_names.add(node.id if hasattr(node, "id") else node.name)
        elif isinstance(node, ast.AnnAssign):
            stub_names.add(node.target.id)

    module_forms = {name: len(forms(f)) for name, f in public_functions().items()}
    assert stub_forms == collections.Counter(module_forms)
    module_names = {name for name in vars(tirn) if not name.startswith("_")} | {"__version__"}
    assert stub_names - {"Image", "Number"} == module_names

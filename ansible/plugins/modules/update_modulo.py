# -*- coding: utf-8 -*-
# Copyright: 2026 Los desarrolladores de q7 Inicialización
# Part of the q7 suite, used and distributed with it under the q7 suite licence.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: update_modulo
short_description: Set up one module of one company of the q7 suite, or take the last save back
version_added: "1.0.0"
description:
  - Runs C(q7UpdateModulo MODULE COMPANY [LOG] --answers -) in a working folder of the q7 suite on the managed
    host, with the answers built from I(fields), I(price_indexes) and I(confirmed) handed over on standard input,
    so that no answers file is written anywhere. The program types each value into its field with the same checks
    as a person, walks the module's pages and saves, keeping a restore point before it writes.
  - The result is the program's own JSON report. C(changed) is the report's C(changed), so a replay that finds
    every value as it stands writes nothing and reports no change.
  - A value the program refuses (a rate over 100, a year moved without confirmation, a field the module does not
    have) fails the task with the program's own lines (in Spanish) and its exit status; nothing is written then.
  - With C(state=undone) the module runs C(q7UpdateModulo --undo) in the folder instead, putting back the files
    of the last save exactly as they were before it.
options:
  folder:
    description:
      - The working folder of the company on the managed host, the folder the suite starts the program in
        (the one holding C(q7Folder/)).
    type: path
    required: true
  module:
    description:
      - The module of the suite to set up, by number or by name.
      - C(1) or C(Administrativo), C(2) or C(Contabilidad), C(3) or C(Nómina), C(4) or C(Alimentos & Bebidas),
        C(5) or C(Hotelería). Names are read without regard to letter case or accents.
      - Required when C(state=present).
    type: str
  company:
    description:
      - The company code, as the suite passes it. C(INT) is an installation run (the country is then the
        field C(ComboPaises)); C(DEMO) is the demonstration company.
      - Left out, the program works on the ordinary company.
    type: str
  log:
    description:
      - Write the installation log C(q7Folder/LOGINSTALL.txt) (the program's C(LOG) argument).
      - Needs I(company).
    type: bool
    default: false
  fields:
    description:
      - The field values, by the field's name as the answers file names it, for example
        C(EAnoPeriodo), C(EAlicuota1) or C(ComboPaises).
      - Numbers are written with C(.) as decimal mark, booleans as C(1) or C(0), dates as C(YYYY-MM-DD);
        list boxes take the text of their item. A field left out keeps the value the module proposes.
      - Mutually exclusive with I(answers_file).
    type: dict
    default: {}
  price_indexes:
    description:
      - The yearly price indexes of Contabilidad, a mapping of year to its twelve monthly values (January
        first). A month given as C(null) is left as it stands.
      - The years are stored in the same transaction as the module's tables.
      - Mutually exclusive with I(answers_file).
    type: dict
    default: {}
  confirmed:
    description:
      - The year moves confirmed in advance, by the year field's name, as C(FROM->TO), for example
        C(2024->2030) under C(EAnoPeriodo). A move backward or beyond next calendar year is refused without the
        confirmation of that very move.
      - Mutually exclusive with I(answers_file).
    type: dict
    default: {}
  answers_file:
    description:
      - An answers file already on the managed host (as C(q7UpdateModulo --save-answers) writes it), replayed
        instead of I(fields), I(price_indexes) and I(confirmed).
    type: path
  state:
    description:
      - C(present) replays the answers and saves.
      - C(undone) takes the last save of the folder back (C(q7UpdateModulo --undo)). Every run of it changes
        the folder; running it again undoes the undo.
    type: str
    choices: [present, undone]
    default: present
  force:
    description:
      - With C(state=undone), put the files back even when they were changed after the save
        (C(q7UpdateModulo --undo --force)). Without it such an undo is refused and changes nothing.
    type: bool
    default: false
  executable:
    description:
      - The program to run. By default C(q7UpdateModulo) found on the managed host's C(PATH)
        (C(/usr/bin/q7UpdateModulo) once the package is installed).
    type: path
attributes:
  check_mode:
    support: full
    description:
      - Runs the replay with C(--dry-run), which runs every check the save runs and writes nothing. With
        C(state=undone) it lists the restore points and names the save that would be taken back.
  diff_mode:
    support: partial
    description:
      - Returns, per line of the report's summary, the value before and after where the report gives both
        (rates and other fields written as C(old → new)); other lines appear on the after side only.
  platform:
    support: full
    platforms: posix
    description: Runs on the managed host.
requirements:
  - C(q7UpdateModulo) installed on the managed host (the C(q7updatemodulo) package)
  - Python 3 on the managed host
notes:
  - No display is needed on the managed host; the program's messages stay Spanish.
  - The answers travel inside the task's arguments and on the program's standard input. With SSH pipelining
    on (C(ANSIBLE_PIPELINING=True)) they are never written on the managed host; otherwise only the module's
    own temporary payload holds them, and Ansible removes it when the task ends.
  - Check mode compares as the save does, so a folder whose values already stand is reported unchanged.
author:
  - Equipo de q7 Inicialización (@q7)
"""

EXAMPLES = r"""
- name: Roll every company over to the managed host's next year
  q7.inicializacion.update_modulo:
    folder: "/srv/q7/{{ item }}"
    module: Contabilidad
    company: "{{ item }}"
    fields:
      EAnoPeriodo: "{{ ansible_facts['date_time']['year'] | int + 1 }}"
  loop: "{{ q7_companies }}"

- name: A tax rate changed by law (run with --check --diff first)
  q7.inicializacion.update_modulo:
    folder: /srv/q7/empresa1
    module: 1
    company: EMP1
    fields:
      EAlicuota1: 19

- name: Accounting year with its price indexes and a confirmed move backward
  q7.inicializacion.update_modulo:
    folder: /srv/q7/empresa1
    module: 2
    fields:
      EAnoPeriodo: 2024
    confirmed:
      EAnoPeriodo: "2027->2024"
    price_indexes:
      2024: [101.25, 101.9, 102.4, 103.0, 103.5, 104.1, 104.8, 105.2, 105.9, 106.3, 106.8, 107.4]

- name: Installation run for Colombia, with the installation log
  q7.inicializacion.update_modulo:
    folder: /srv/q7/empresa1
    module: Administrativo
    company: INT
    log: true
    fields:
      ComboPaises: Colombia

- name: Replay an answers file kept on the managed host
  q7.inicializacion.update_modulo:
    folder: /srv/q7/empresa1
    module: 2
    answers_file: /srv/q7/contabilidad.ini

- name: Take the last save of one company back
  q7.inicializacion.update_modulo:
    folder: /srv/q7/empresa1
    state: undone
"""

RETURN = r"""
changed:
  description: Whether the save changed anything (in check mode, whether the preview found anything to write).
  returned: always
  type: bool
restore_point:
  description: The restore point the save kept before it wrote, relative to I(folder); null when nothing was
    written (or in check mode).
  returned: when state is present
  type: str
  sample: q7Folder/Respaldos/2026-12-13_19-22-24_Administrativo
summary:
  description: What the save changed (would change, in check mode), one line per table and change, as the
    program writes them with fixed numbers.
  returned: when state is present
  type: list
  elements: str
  sample: ["ssistema.dat: Alícuota 1: 16.00 % → 19.00 %"]
changes:
  description: The summary lines taken apart; C(before) and C(after) where the line gives an old and a new value.
  returned: when state is present
  type: list
  elements: dict
  sample: [{"file": "ssistema.dat", "name": "Alícuota 1", "before": "16.00 %", "after": "19.00 %",
            "text": "Alícuota 1: 16.00 % → 19.00 %"}]
report:
  description: The program's JSON report as it printed it (module, company, saved or dry run, changed, restore
    point, summary, problems, messages shown, exit status).
  returned: when state is present and the program printed one
  type: dict
rc:
  description: The program's exit status (0 done, 2 failure, 3 undo refused, 64 wrong command line, 65 refused
    answers, 66 answers file missing).
  returned: always
  type: int
stderr_lines:
  description: The program's own lines on standard error; on a refusal, one per problem naming the line and the
    value.
  returned: always
  type: list
  elements: str
  sample: ["-: línea 4: EAlicuota1=150: Debe estar entre 0.00 y 100.00"]
undone:
  description: What the undo put back (in check mode, the restore point it would put back), as the program
    writes it.
  returned: when state is undone
  type: list
  elements: str
  sample: ["Deshecha la grabación de Administrativo, empresa EMP1, del 13/12/2026 19:22:24.",
           "Lo que se deshizo:", "  ssistema.dat: Alícuota 1: 16.00 % → 19.00 %"]
"""

import json
import os
import re
import unicodedata
from decimal import Decimal

from ansible.module_utils.basic import AnsibleModule

PROGRAM = "q7UpdateModulo"

# The modules of the suite by their names, as the program numbers them.
MODULE_NUMBERS = {
    "administrativo": 1,
    "contabilidad": 2,
    "nomina": 3,
    "alimentosbebidas": 4,
    "alimentosybebidas": 4,
    "hoteleria": 5,
}
MODULE_NAMES = "1 Administrativo, 2 Contabilidad, 3 Nómina, 4 Alimentos & Bebidas, 5 Hotelería"

# A key of the answers file: the name of a control, never anything that would
# end the line, open a section or hide a comment.
KEY = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
YEAR = re.compile(r"^[0-9]{1,4}$")
MOVE = re.compile(r"^\s*-?[0-9]{1,4}\s*->\s*-?[0-9]{1,4}\s*$")


class AnswersError(Exception):
    pass


def module_number(value):
    """The program's module number for a number or a name ("Nómina", "alimentos & bebidas")."""
    text = str(value).strip()
    if text.isdigit():
        return text
    plain = unicodedata.normalize("NFKD", text)
    plain = "".join(c for c in plain if not unicodedata.combining(c)).lower()
    plain = re.sub(r"[^a-z0-9]", "", plain)
    if plain in MODULE_NUMBERS:
        return str(MODULE_NUMBERS[plain])
    raise AnswersError("unknown module %r: the modules are %s" % (text, MODULE_NAMES))


def escape(text):
    """A value as the answers file keeps it: line breaks, tabs and backslashes
    escaped, blanks at either end kept as \\s (the reader drops plain ones)."""
    out = []
    last = len(text) - 1
    for i, c in enumerate(text):
        if c == "\\":
            out.append("\\\\")
        elif c == "\n":
            out.append("\\n")
        elif c == "\r":
            out.append("\\r")
        elif c == "\t":
            out.append("\\t")
        elif c == " " and (i == 0 or i == last):
            out.append("\\s")
        else:
            out.append(c)
    return "".join(out)


def answer_value(name, value):
    if value is None:
        raise AnswersError("%s has no value" % name)
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        if value != value or value in (float("inf"), float("-inf")):
            raise AnswersError("%s is not a number: %r" % (name, value))
        # Plain decimal notation, never an exponent: 0.00001, not 1e-05.
        text = format(Decimal(repr(value)), "f")
        if "." in text:
            text = text.rstrip("0").rstrip(".")
        return text
    if hasattr(value, "isoformat"):
        return value.isoformat()[:10]
    if isinstance(value, str):
        return escape(value)
    raise AnswersError("%s must be a text, a number, a date or a boolean, not %s" % (name, type(value).__name__))


def checked_key(name, what):
    name = str(name)
    if not KEY.match(name):
        raise AnswersError("%s %r is not a field name (letters, digits and _ only)" % (what, name))
    return name


def build_answers(number, fields, price_indexes, confirmed):
    """The answers file's text, as --save-answers writes it."""
    lines = ["[q7UpdateModulo]", "Modulo=%s" % number, "[Campos]"]
    for name, value in fields.items():
        lines.append("%s=%s" % (checked_key(name, "field"), answer_value(name, value)))
    for year in sorted(price_indexes, key=lambda y: int(str(y)) if YEAR.match(str(y)) else -1):
        months = price_indexes[year]
        if not YEAR.match(str(year)):
            raise AnswersError("price-index year %r is not a year" % (year,))
        if not isinstance(months, (list, tuple)) or len(months) != 12:
            raise AnswersError("price-index year %s needs twelve monthly values, January first" % year)
        lines.append("[EAno=%s]" % year)
        for month, value in enumerate(months, start=1):
            if value is None:
                continue
            if isinstance(value, bool) or not isinstance(value, (int, float, str)):
                raise AnswersError("price index %s of %s is not a number: %r" % (month, year, value))
            lines.append("EIndice%d=%s" % (month, answer_value("EIndice%d" % month, value)))
    if confirmed:
        lines.append("[Confirmado]")
        for name, move in confirmed.items():
            if not isinstance(move, str) or not MOVE.match(move):
                raise AnswersError("confirmed move of %s must read FROM->TO, as 2024->2030, not %r" % (name, move))
            lines.append("%s=%s" % (checked_key(name, "confirmed"), re.sub(r"\s", "", move)))
    return "\n".join(lines) + "\n"


def summary_lines(summary):
    return [(item.get("file") + ": " if item.get("file") else "") + item.get("text", "") for item in summary]


def split_changes(summary):
    """Each summary line with its old and new value where it gives both
    ("Alícuota 1: 16.00 % → 19.00 %")."""
    changes = []
    for item in summary:
        text = item.get("text", "")
        change = {"file": item.get("file", ""), "text": text}
        name, sep, rest = text.partition(": ")
        if sep and rest.count(" → ") == 1:
            before, after = rest.split(" → ")
            change.update(name=name, before=before, after=after)
        changes.append(change)
    return changes


def diff_of(changes, folder, dry_run):
    before, after = [], []
    for c in changes:
        where = c["file"] + ": " if c["file"] else ""
        if "before" in c:
            before.append("%s%s: %s\n" % (where, c["name"], c["before"]))
            after.append("%s%s: %s\n" % (where, c["name"], c["after"]))
        else:
            after.append("%s%s\n" % (where, c["text"]))
    return {
        "before_header": folder,
        "after_header": folder + (" (dry run)" if dry_run else ""),
        "before": "".join(before),
        "after": "".join(after),
    }


def last_json(stdout):
    for line in reversed(stdout.splitlines()):
        line = line.strip()
        if line.startswith("{"):
            try:
                return json.loads(line)
            except ValueError:
                return None
    return None


def program_lines(stderr):
    return [line for line in stderr.splitlines() if line.strip()]


def run_present(module, program, folder):
    p = module.params
    try:
        number = module_number(p["module"])
        answers = None
        if p["answers_file"] is None:
            answers = build_answers(number, p["fields"] or {}, p["price_indexes"] or {}, p["confirmed"] or {})
    except AnswersError as error:
        module.fail_json(msg=str(error), changed=False, rc=None, stderr_lines=[])

    args = [program, "--answers", p["answers_file"] if answers is None else "-"]
    if module.check_mode:
        args.append("--dry-run")
    # After "--" a company code starting with "-" is still a company code.
    args += ["--", number]
    if p["company"]:
        args.append(p["company"])
    if p["log"]:
        args.append("LOG")

    rc, out, err = module.run_command(args, cwd=folder, data=answers, binary_data=True, check_rc=False)
    report = last_json(out)
    lines = program_lines(err)
    result = dict(changed=False, rc=rc, stderr_lines=lines, report=report, restore_point=None, summary=[],
                  changes=[])
    if report is not None:
        summary = report.get("summary") or []
        result.update(changed=bool(report.get("changed")), restore_point=report.get("restorePoint"),
                      summary=summary_lines(summary), changes=split_changes(summary))
    if rc != 0 or report is None:
        result["changed"] = False
        msg = "\n".join(lines) or "%s ended with status %s" % (PROGRAM, rc)
        module.fail_json(msg=msg, **result)
    if module._diff and result["changed"]:
        result["diff"] = diff_of(result["changes"], folder, module.check_mode)
    module.exit_json(**result)


def run_undone(module, program, folder):
    if module.check_mode:
        # What an undo would take back: the newest restore point, as listed.
        rc, out, err = module.run_command([program, "--restore-points"], cwd=folder, check_rc=False)
        lines = program_lines(err)
        entries = [line for line in out.splitlines() if line.strip()]
        if rc != 0 or len(entries) < 2:
            module.fail_json(msg="\n".join(lines) or "%s ended with status %s" % (PROGRAM, rc), rc=rc,
                             stderr_lines=lines, changed=False)
        newest = [entries[1]]
        for line in entries[2:]:
            if not line.startswith(" "):
                break
            newest.append(line)
        module.exit_json(changed=True, rc=rc, stderr_lines=lines, undone=newest)
    args = [program, "--undo"]
    if module.params["force"]:
        args.append("--force")
    rc, out, err = module.run_command(args, cwd=folder, check_rc=False)
    lines = program_lines(err)
    if rc != 0:
        module.fail_json(msg="\n".join(lines) or "%s ended with status %s" % (PROGRAM, rc), rc=rc,
                         stderr_lines=lines, changed=False)
    module.exit_json(changed=True, rc=rc, stderr_lines=lines, undone=lines)


def main():
    module = AnsibleModule(
        argument_spec=dict(
            folder=dict(type="path", required=True),
            module=dict(type="str"),
            company=dict(type="str"),
            log=dict(type="bool", default=False),
            fields=dict(type="dict", default={}),
            price_indexes=dict(type="dict", default={}),
            confirmed=dict(type="dict", default={}),
            answers_file=dict(type="path"),
            state=dict(type="str", choices=["present", "undone"], default="present"),
            force=dict(type="bool", default=False),
            executable=dict(type="path"),
        ),
        required_if=[("state", "present", ("module",))],
        supports_check_mode=True,
    )
    p = module.params
    folder = p["folder"]
    if not os.path.isdir(folder):
        module.fail_json(msg="the working folder %s does not exist or is no folder" % folder, changed=False)
    if p["answers_file"] is not None and (p["fields"] or p["price_indexes"] or p["confirmed"]):
        module.fail_json(msg="answers_file replaces fields, price_indexes and confirmed: give one or the other",
                         changed=False)
    if p["log"] and not p["company"]:
        module.fail_json(msg="log needs a company code (the program's LOG argument follows the company)",
                         changed=False)
    if p["state"] == "undone" and (p["fields"] or p["price_indexes"] or p["confirmed"] or p["answers_file"]):
        module.fail_json(msg="state=undone takes no answers: it puts back the last save of the folder",
                         changed=False)

    program = p["executable"] or module.get_bin_path(PROGRAM, required=True, opt_dirs=["/usr/bin", "/usr/local/bin"])
    if p["state"] == "undone":
        run_undone(module, program, folder)
    else:
        run_present(module, program, folder)


if __name__ == "__main__":
    main()

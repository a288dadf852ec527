#!/usr/bin/env python3
"""The Ansible collection driving a fleet of three working folders.

ansible-playbook runs q7.inicializacion.update_modulo on three hosts: two with
the local connection and one over SSH, to an sshd this test starts on a free
port of 127.0.0.1 with keys made for the run. Each working folder is laid out
by q7SampleData; what was saved is read back from the tables with SQLite.

    AnsibleFleet_test.py PROGRAM SAMPLEDATA COLLECTION_TARBALL
"""

import json
import os
import re
import shutil
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM, SAMPLEDATA, TARBALL = (os.path.abspath(a) for a in sys.argv[1:4])
HOSTS = ("local1", "local2", "remote")
# The settings table of Administrativo in a sample working folder, and the
# first tax rate there (CURRENCY: ten-thousandths).
SETTINGS = "DataDemo/DATA/ssistema.dat"
SAMPLE_RATE = 16

PLAYBOOK = """\
- name: The first tax rate of every company
  hosts: all
  gather_facts: false
  tasks:
    - name: Administrativo, rate 1
      q7.inicializacion.update_modulo:
        folder: "{{ q7_root }}/{{ inventory_hostname }}"
        module: Administrativo
        company: EMP1
        executable: "{{ q7_program }}"
        fields:
          EAlicuota1: "{{ q7_rates[inventory_hostname] }}"
"""

UNDO = """\
- name: The last save taken back
  hosts: all
  gather_facts: false
  tasks:
    - name: Undo
      q7.inicializacion.update_modulo:
        folder: "{{ q7_root }}/{{ inventory_hostname }}"
        state: undone
        executable: "{{ q7_program }}"
"""

NAME = """\
- name: The name of the first tax
  hosts: all
  gather_facts: false
  tasks:
    - name: Administrativo, tax 1
      q7.inicializacion.update_modulo:
        folder: "{{ q7_root }}/{{ inventory_hostname }}"
        module: 1
        company: EMP1
        executable: "{{ q7_program }}"
        fields:
          ENombreImpuesto1: "{{ q7_name }}"
"""

RECAP = re.compile(r"^(\S+)\s*:\s*ok=(\d+)\s+changed=(\d+)\s+unreachable=(\d+)\s+failed=(\d+)", re.M)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def snapshot(folder):
    """Every file of a folder with its bytes and modification time."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder)] = (f.read(), os.stat(path).st_mtime_ns)
    return files


def rate(folder):
    db = sqlite3.connect("file:%s?mode=ro" % os.path.join(folder, SETTINGS), uri=True)
    try:
        return db.execute("SELECT MTO_IMPUESTO1 FROM ssistema").fetchone()[0] / 10000
    finally:
        db.close()


class Fleet(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="q7fleet-")
        cls.addClassCleanup(shutil.rmtree, cls.tmp, True)
        ssh = os.path.join(cls.tmp, "ssh")
        os.mkdir(ssh, 0o700)
        cls.home = os.path.join(cls.tmp, "ansible-home")
        cls.remote_tmp = os.path.join(cls.tmp, "remote-tmp")
        cls.env = dict(os.environ)
        cls.env.update(
            LC_ALL="C.UTF-8",
            ANSIBLE_HOME=cls.home,
            ANSIBLE_LOCAL_TEMP=os.path.join(cls.tmp, "local-tmp"),
            ANSIBLE_REMOTE_TEMP=cls.remote_tmp,
            ANSIBLE_COLLECTIONS_PATH=os.path.join(cls.tmp, "collections"),
            ANSIBLE_NOCOLOR="1",
            ANSIBLE_RETRY_FILES_ENABLED="0",
            ANSIBLE_PIPELINING="1",
            ANSIBLE_FORKS="3",
            # One connection per task, so no master connection outlives the run.
            ANSIBLE_SSH_ARGS="-o ControlMaster=no",
        )
        for name in ("ANSIBLE_CONFIG", "DISPLAY", "WAYLAND_DISPLAY"):
            cls.env.pop(name, None)

        # The collection, built by the build, installed as ansible-galaxy does.
        cls.run_checked(["ansible-galaxy", "collection", "install", "-p", cls.env["ANSIBLE_COLLECTIONS_PATH"], TARBALL])

        # An sshd of the test's own on the loopback, with a host key and a
        # client key made for this run.
        cls.key = os.path.join(ssh, "id")
        cls.run_checked(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", cls.key])
        cls.run_checked(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", os.path.join(ssh, "host")])
        shutil.copy(cls.key + ".pub", os.path.join(ssh, "authorized_keys"))
        cls.port = free_port()
        user = subprocess.run(["id", "-un"], capture_output=True, text=True, check=True).stdout.strip()
        with open(os.path.join(ssh, "sshd_config"), "w") as f:
            f.write(
                "Port %d\nListenAddress 127.0.0.1\nHostKey %s\nPidFile %s\nAuthorizedKeysFile %s\n"
                "AllowUsers %s\nPermitRootLogin prohibit-password\nPasswordAuthentication no\n"
                "KbdInteractiveAuthentication no\nUsePAM no\nStrictModes no\nPrintMotd no\n"
                % (cls.port, os.path.join(ssh, "host"), os.path.join(ssh, "sshd.pid"),
                   os.path.join(ssh, "authorized_keys"), user)
            )
        # sshd started as root wants its privilege separation folder.
        cls.made_privsep = False
        if os.geteuid() == 0 and not os.path.isdir("/run/sshd"):
            os.makedirs("/run/sshd", 0o755)
            cls.made_privsep = True
        sshd = shutil.which("sshd") or "/usr/sbin/sshd"
        cls.sshd_log = os.path.join(ssh, "sshd.log")
        with open(cls.sshd_log, "wb") as log:
            cls.sshd = subprocess.Popen([sshd, "-D", "-e", "-f", os.path.join(ssh, "sshd_config")],
                                        stdout=subprocess.DEVNULL, stderr=log)
        cls.addClassCleanup(cls.stop_sshd)
        deadline = time.monotonic() + 15
        while True:
            try:
                socket.create_connection(("127.0.0.1", cls.port), timeout=1).close()
                break
            except OSError:
                if cls.sshd.poll() is not None or time.monotonic() > deadline:
                    with open(cls.sshd_log, errors="replace") as log:
                        raise RuntimeError("sshd did not start: %s" % log.read())
                time.sleep(0.1)

        cls.inventory = os.path.join(cls.tmp, "hosts.ini")
        with open(cls.inventory, "w") as f:
            f.write(
                "local1 ansible_connection=local\n"
                "local2 ansible_connection=local\n"
                "remote ansible_host=127.0.0.1 ansible_port=%d ansible_user=%s ansible_ssh_private_key_file=%s "
                "ansible_ssh_common_args='-o UserKnownHostsFile=/dev/null -o StrictHostKeyChecking=no "
                "-o IdentitiesOnly=yes -o IdentityAgent=none'\n"
                "[all:vars]\nansible_python_interpreter=%s\n" % (cls.port, user, cls.key, sys.executable)
            )
        for name, text in (("rate.yml", PLAYBOOK), ("undo.yml", UNDO), ("name.yml", NAME)):
            with open(os.path.join(cls.tmp, name), "w") as f:
                f.write(text)

    @classmethod
    def stop_sshd(cls):
        cls.sshd.terminate()
        try:
            cls.sshd.wait(10)
        except subprocess.TimeoutExpired:
            cls.sshd.kill()
            cls.sshd.wait()
        if cls.made_privsep:
            shutil.rmtree("/run/sshd", True)

    @classmethod
    def run_checked(cls, args):
        subprocess.run(args, env=cls.env, cwd=cls.tmp, check=True, stdout=subprocess.DEVNULL)

    def lay_out(self, name):
        """Three fresh sample working folders under one root, one per host."""
        root = os.path.join(self.tmp, name)
        for host in HOSTS:
            subprocess.run([SAMPLEDATA, os.path.join(root, host), os.path.join(root, host + "-program")], check=True,
                           stdout=subprocess.DEVNULL)
        return root

    def playbook(self, name, root, rates=None, options=(), limit=None, **variables):
        """Runs a playbook; its exit status, output and the recap per host."""
        rates = rates or {}
        extra = dict(q7_root=root, q7_program=PROGRAM, q7_rates={h: rates.get(h, 19) for h in HOSTS}, **variables)
        args = ["ansible-playbook", "-i", self.inventory, "-e", json.dumps(extra), *options,
                os.path.join(self.tmp, name)]
        if limit:
            args += ["--limit", limit]
        run = subprocess.run(args, env=self.env, cwd=self.tmp, capture_output=True, text=True, timeout=300)
        recap = {m[1]: dict(ok=int(m[2]), changed=int(m[3]), unreachable=int(m[4]), failed=int(m[5]))
                 for m in RECAP.finditer(run.stdout)}
        return run.returncode, run.stdout + run.stderr, recap

    def changed(self, recap):
        return sum(r["changed"] for r in recap.values())

    def assert_nothing_left(self, roots):
        """No payload of a task, and no answers, anywhere the run could write."""
        for folder in (self.remote_tmp, self.env["ANSIBLE_LOCAL_TEMP"]):
            left = [n for n in os.listdir(folder) if n.startswith("ansible-tmp")] if os.path.isdir(folder) else []
            self.assertEqual(left, [], folder)
        for root in roots:
            for dirpath, _, names in os.walk(root):
                for name in names:
                    with open(os.path.join(dirpath, name), "rb") as f:
                        self.assertNotIn(b"[q7UpdateModulo]", f.read(), os.path.join(dirpath, name))

    def test_fleet(self):
        known_hosts = os.path.expanduser("~/.ssh/known_hosts")
        known_before = snapshot(os.path.dirname(known_hosts)) if os.path.isdir(os.path.dirname(known_hosts)) else None

        # First run, with the diff: every host changes, old -> new shown.
        live = self.lay_out("live")
        status, out, recap = self.playbook("rate.yml", live, options=["--diff"])
        self.assertEqual(status, 0, out)
        self.assertEqual(sorted(recap), sorted(HOSTS), out)
        self.assertEqual(self.changed(recap), 3, out)
        self.assertIn("-ssistema.dat: Alícuota 1: 16.00 %", out)
        self.assertIn("+ssistema.dat: Alícuota 1: 19.00 %", out)
        for host in HOSTS:
            self.assertEqual(rate(os.path.join(live, host)), 19, host)

        # Second run: nothing changes and nothing is written.
        before = {h: snapshot(os.path.join(live, h)) for h in HOSTS}
        status, out, recap = self.playbook("rate.yml", live)
        self.assertEqual(status, 0, out)
        self.assertEqual(self.changed(recap), 0, out)
        for host in HOSTS:
            self.assertEqual(snapshot(os.path.join(live, host)), before[host], host)
        # Check mode agrees: nothing would change.
        status, out, recap = self.playbook("rate.yml", live, options=["--check"])
        self.assertEqual(status, 0, out)
        self.assertEqual(self.changed(recap), 0, out)
        for host in HOSTS:
            self.assertEqual(snapshot(os.path.join(live, host)), before[host], host)

        # Check mode on fresh folders: the changes reported, old -> new in the
        # diff, nothing written (no table, no restore point).
        fresh = self.lay_out("fresh")
        untouched = {h: snapshot(os.path.join(fresh, h)) for h in HOSTS}
        status, out, recap = self.playbook("rate.yml", fresh, options=["--check", "--diff"])
        self.assertEqual(status, 0, out)
        self.assertEqual(self.changed(recap), 3, out)
        self.assertIn("-ssistema.dat: Alícuota 1: 16.00 %", out)
        self.assertIn("+ssistema.dat: Alícuota 1: 19.00 %", out)
        for host in HOSTS:
            self.assertEqual(snapshot(os.path.join(fresh, host)), untouched[host], host)
            self.assertEqual(rate(os.path.join(fresh, host)), SAMPLE_RATE, host)

        # A value its field refuses on the host over SSH: that host fails with
        # the program's own line and keeps its tables; the other two save.
        status, out, recap = self.playbook("rate.yml", live, rates={"local1": 21, "local2": 21, "remote": 150})
        self.assertEqual(status, 2, out)
        self.assertEqual(recap["remote"]["failed"], 1, out)
        self.assertIn('"msg": "-: línea 4: EAlicuota1=150: Debe estar entre 0.00 y 100.00"', out)
        for host in ("local1", "local2"):
            self.assertEqual(recap[host], dict(ok=1, changed=1, unreachable=0, failed=0), out)
            self.assertEqual(rate(os.path.join(live, host)), 21, host)
        self.assertEqual(snapshot(os.path.join(live, "remote")), before["remote"])

        # The undo on one host puts its folder back as it was before that save;
        # the other keeps its new rate. Checked first, it names the save and
        # puts nothing back.
        saved = snapshot(os.path.join(live, "local1"))
        status, out, recap = self.playbook("undo.yml", live, limit="local1", options=["--check"])
        self.assertEqual(status, 0, out)
        self.assertEqual(recap["local1"]["changed"], 1, out)
        self.assertEqual(snapshot(os.path.join(live, "local1")), saved)
        status, out, recap = self.playbook("undo.yml", live, limit="local1")
        self.assertEqual(status, 0, out)
        self.assertEqual(recap, {"local1": dict(ok=1, changed=1, unreachable=0, failed=0)}, out)
        after_undo = snapshot(os.path.join(live, "local1"))
        for name, (data, _) in before["local1"].items():
            self.assertEqual(after_undo[name][0], data, name)
        self.assertEqual(rate(os.path.join(live, "local1")), 19)
        self.assertEqual(rate(os.path.join(live, "local2")), 21)

        # A value with a line break is one value, never a second line of the
        # answers: the program refuses it for the name, the rate stays.
        status, out, recap = self.playbook("name.yml", live, limit="local2", q7_name="IVA\nEAlicuota1=99")
        self.assertEqual(status, 2, out)
        self.assertIn("EAlicuota1=99: el campo no admite este texto", out)
        self.assertEqual(rate(os.path.join(live, "local2")), 21)

        # Nothing of the runs stays behind: no payload, no answers, no key in
        # the user's SSH files.
        self.assert_nothing_left([live, fresh])
        after = snapshot(os.path.dirname(known_hosts)) if os.path.isdir(os.path.dirname(known_hosts)) else None
        self.assertEqual(after, known_before)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)

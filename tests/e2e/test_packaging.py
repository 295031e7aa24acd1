"""The installed service: `cmake --install` under one home, the systemd unit, the logrotate
snippet and the Debian package built by cpack."""

import concurrent.futures
import configparser
import json
import os
import re
import resource
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time
import unittest

import kolt

HOME = "/opt/koltserver"
UNIT = "lib/systemd/system/koltserver.service"
LOGROTATE = "etc/logrotate.d/koltserver"


def build_dir():
    return os.path.dirname(kolt.koltserver_path())


def run(*command, **options):
    done = subprocess.run(command, capture_output=True, text=True, timeout=300, **options)
    if done.returncode != 0:
        raise AssertionError("%s failed (%d): %s%s" % (" ".join(command), done.returncode,
                                                       done.stdout, done.stderr))
    return done


def read_ini(path):
    parser = configparser.ConfigParser(interpolation=None, comment_prefixes=(";",))
    parser.optionxform = str
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    return parser


def unit_settings(unit):
    """(key, value) of every setting line of a unit, in order; a key may come more than once."""
    return [tuple(line.split("=", 1)) for line in unit.splitlines()
            if "=" in line and not line.startswith(("#", ";"))]


def unit_template():
    with open(os.path.join(kolt.source_dir(), "packaging", "koltserver.service.in"),
              encoding="utf-8") as f:
        return f.read()


_syscall_groups = {}


def syscall_group(name):
    """The system calls of a group as systemd-analyze lists it, nested groups expanded."""
    if name not in _syscall_groups:
        listing = run("systemd-analyze", "syscall-filter", "--no-pager", name).stdout
        calls = set()
        for line in listing.splitlines()[1:]:
            item = line.strip()
            if item and not item.startswith("#"):
                calls |= syscall_group(item) if item.startswith("@") else {item}
        _syscall_groups[name] = calls
    return _syscall_groups[name]


def allowed_syscalls(unit):
    """What the unit's SystemCallFilter= lines allow, read as systemd reads them: the first line,
    an allow list, starts from @default; a later ~ line takes away, any other adds."""
    allowed = None
    for key, value in unit_settings(unit):
        if key != "SystemCallFilter":
            continue
        names = set()
        for item in value.lstrip("~").split():
            names |= syscall_group(item) if item.startswith("@") else {item}
        if allowed is None:
            if value.startswith("~"):
                raise AssertionError("the unit's system-call filter is no allow list")
            allowed = syscall_group("@default") | names
        elif value.startswith("~"):
            allowed -= names
        else:
            allowed |= names
    if allowed is None:
        raise AssertionError("the unit has no system-call filter")
    return allowed


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.stage = tempfile.mkdtemp(prefix="zr-install-")
        # The home, then the unit and the logrotate snippet where the system looks for them.
        for component in ((), ("--component", "system")):
            run("cmake", "--install", build_dir(), "--prefix", HOME, *component,
                env=dict(os.environ, DESTDIR=cls.stage))
        cls.home = cls.stage + HOME

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.stage, ignore_errors=True)

    def staged(self, relative):
        return os.path.join(self.stage, relative)

    def test_one_home_holds_the_host_the_library_and_a_private_kolt_ini(self):
        for relative in ("koltserver", "WebServices/Zr_Publicatie.so", "KOLT.INI"):
            self.assertTrue(os.path.isfile(os.path.join(self.home, relative)), relative)
        self.assertTrue(os.access(os.path.join(self.home, "koltserver"), os.X_OK))
        mode = stat.S_IMODE(os.stat(os.path.join(self.home, "KOLT.INI")).st_mode)
        self.assertEqual(mode & 0o007, 0, oct(mode))

        ini = read_ini(os.path.join(self.home, "KOLT.INI"))
        self.assertEqual(ini["KoltServer"]["ListenAddress"], "127.0.0.1")
        self.assertEqual(ini["KoltServer"]["Port"], "8080")
        self.assertEqual(ini["Publicatie"]["Dll"], "Zr_Publicatie.so")
        self.assertTrue(ini["Log"]["Bestand"].startswith("/var/log/koltserver/"))

        # The installed host loads the installed library from its home.
        version = run(os.path.join(self.home, "koltserver"), "--home", self.home, "--version")
        self.assertIn(os.path.join(self.home, "WebServices", "Zr_Publicatie.so") + " 3.1.2.1\n",
                      version.stdout)

    def test_the_unit_passes_systemd_analyze_verify_and_its_security_review(self):
        with open(self.staged(UNIT), encoding="utf-8") as f:
            unit = f.read()
        self.assertIn("ExecStart=%s/koltserver --home %s\n" % (HOME, HOME), unit)
        # verify checks that the program exists: point it at the staged copy.
        checked = os.path.join(self.stage, "koltserver.service")
        with open(checked, "w", encoding="utf-8") as f:
            f.write(unit.replace("ExecStart=" + HOME, "ExecStart=" + self.home))
        done = run("systemd-analyze", "verify", checked)
        self.assertEqual(done.stderr.strip(), "")
        run("systemd-analyze", "security", "--offline=yes", "--threshold=20", checked)

        settings = dict(line.split("=", 1) for line in unit.splitlines()
                        if "=" in line and not line.startswith("#"))
        for key, value in (("User", "koltserver"), ("Restart", "on-failure"),
                           ("NoNewPrivileges", "yes"), ("ProtectSystem", "strict"),
                           ("ReadWritePaths", "/var/log/koltserver"),
                           ("CapabilityBoundingSet", ""), ("AmbientCapabilities", "")):
            self.assertEqual(settings.get(key), value, key)
        # systemctl reload sends the hangup that reads KOLT.INI again.
        self.assertEqual(settings.get("ExecReload"), "/bin/kill -HUP $MAINPID")

    def test_the_unit_bounds_tasks_and_memory_and_keeps_privileged_calls_and_wx_memory_out(self):
        with open(self.staged(UNIT), encoding="utf-8") as f:
            unit = f.read()
        settings = unit_settings(unit)
        single = dict(settings)
        self.assertEqual(single.get("TasksMax"), "256")
        self.assertEqual(single.get("MemoryMax"), "2G")
        self.assertEqual(single.get("MemoryDenyWriteExecute"), "yes")
        self.assertEqual(single.get("ExecReload"), "/bin/kill -HUP $MAINPID")
        self.assertEqual(single.get("SystemCallErrorNumber"), "EPERM")
        # The README gives the same defaults, for the operator who raises them.
        with open(os.path.join(kolt.source_dir(), "README.md"), encoding="utf-8") as f:
            readme = f.read()
        for line in ("TasksMax=256", "MemoryMax=2G", "MemoryDenyWriteExecute=yes"):
            self.assertTrue("`%s`" % line in readme, line)

        checked = os.path.join(self.stage, "koltserver.service")
        with open(checked, "w", encoding="utf-8") as f:
            f.write(unit.replace("ExecStart=" + HOME, "ExecStart=" + self.home))
        run("systemd-analyze", "verify", checked)
        review = json.loads(run("systemd-analyze", "security", "--offline=yes", "--json=short",
                                "--no-pager", checked).stdout)
        passed = {item["json_field"]: item["set"] for item in review}
        for field in ("SystemCallFilter_privileged", "SystemCallFilter_resources",
                      "MemoryDenyWriteExecute", "SystemCallArchitectures"):
            self.assertTrue(passed.get(field), field)

        allowed = allowed_syscalls(unit)
        # glibc's setrlimit is prlimit64: raising the descriptor limit at start needs that call
        # and no other of @resources.
        self.assertIn("prlimit64", allowed)
        self.assertIn("getrlimit", allowed)
        for group in ("@privileged", "@resources"):
            self.assertEqual(syscall_group(group) & allowed, set(), group)

    def test_logrotate_rotates_the_log_folder(self):
        with open(self.staged(LOGROTATE), encoding="utf-8") as f:
            snippet = f.read()
        logs = os.path.join(self.stage, "log")
        os.makedirs(logs)
        log = os.path.join(logs, "Zr_Publicatie.log")
        with open(log, "w") as f:
            f.write("12:00:00 ! Created New Log File\r\n")
        user = subprocess.run(["id", "-un"], capture_output=True, text=True).stdout.strip()
        group = subprocess.run(["id", "-gn"], capture_output=True, text=True).stdout.strip()
        config = os.path.join(self.stage, "logrotate.conf")
        with open(config, "w") as f:
            f.write(snippet.replace("/var/log/koltserver", logs)
                    .replace("su koltserver koltserver", "su %s %s" % (user, group))
                    .replace("koltserver koltserver", "%s %s" % (user, group)))
        os.chmod(config, 0o644)
        run("logrotate", "--force", "--state", os.path.join(self.stage, "logrotate.state"),
            config)
        self.assertTrue(os.path.isfile(log + ".1"))
        self.assertEqual(os.path.getsize(log), 0)
        self.assertEqual(stat.S_IMODE(os.stat(log).st_mode), 0o640)


class InstallPrefixTest(unittest.TestCase):
    def test_an_install_writes_nothing_outside_its_prefix(self):
        with tempfile.TemporaryDirectory(prefix="zr-prefix-") as stage:
            prefix = "/srv/kolt"
            run("cmake", "--install", build_dir(), "--prefix", prefix,
                env=dict(os.environ, DESTDIR=stage))
            written = sorted(os.path.relpath(os.path.join(folder, name), stage)
                             for folder, _, names in os.walk(stage) for name in names)
            self.assertIn("srv/kolt/koltserver", written)
            self.assertEqual([path for path in written if not path.startswith("srv/kolt/")], [])
            # Asked for, the system's files go where systemd and logrotate look, naming the home.
            run("cmake", "--install", build_dir(), "--prefix", prefix, "--component", "system",
                env=dict(os.environ, DESTDIR=stage))
            with open(os.path.join(stage, UNIT), encoding="utf-8") as f:
                self.assertIn("ExecStart=/srv/kolt/koltserver --home /srv/kolt\n", f.read())
            self.assertTrue(os.path.isfile(os.path.join(stage, LOGROTATE)))


class DebianPackageTest(unittest.TestCase):
    def test_cpack_builds_a_package_of_the_installed_home(self):
        with tempfile.TemporaryDirectory(prefix="zr-deb-") as out:
            run("cpack", "-G", "DEB", "--config", os.path.join(build_dir(), "CPackConfig.cmake"),
                "-B", out)
            packages = [name for name in os.listdir(out) if name.endswith(".deb")]
            self.assertEqual(len(packages), 1, packages)
            package = os.path.join(out, packages[0])

            listing = run("dpkg-deb", "--contents", package).stdout
            for path in ("./opt/koltserver/koltserver",
                         "./opt/koltserver/WebServices/Zr_Publicatie.so",
                         "./opt/koltserver/KOLT.INI", "./" + UNIT, "./" + LOGROTATE):
                self.assertIn(path + "\n", listing)
            self.assertRegex(listing, r"-rw-r----- \S+ +\d+ \S+ \S+ \./opt/koltserver/KOLT\.INI")

            depends = run("dpkg-deb", "--field", package, "Depends").stdout
            for dependency in ("adduser", "libsoci-core4.0", "libsoci-postgresql4.0"):
                self.assertIn(dependency, depends)

            control = os.path.join(out, "control")
            run("dpkg-deb", "--control", package, control)
            with open(os.path.join(control, "conffiles")) as f:
                self.assertEqual(f.read().split(), ["/opt/koltserver/KOLT.INI",
                                                    "/etc/logrotate.d/koltserver"])
            for script in ("postinst", "prerm", "postrm"):
                run("sh", "-n", os.path.join(control, script))


# Runs the command of argv[1] (JSON) with the descriptor soft limit lowered and the unit's two
# seccomp rules in force, as systemd applies them: MemoryDenyWriteExecute (no mapping writable
# and executable at once, no mprotect to executable, no executable shared memory) and the
# system-call allow list, denied calls failing with EPERM.
SANDBOX = r"""
import errno, json, os, resource, sys
import seccomp
settings = json.loads(sys.argv[1])
resource.setrlimit(resource.RLIMIT_NOFILE,
                   (settings["soft"], resource.getrlimit(resource.RLIMIT_NOFILE)[1]))
PROT_WRITE, PROT_EXEC, SHM_EXEC = 0x2, 0x4, 0o100000
deny = seccomp.ERRNO(errno.EPERM)
wx = seccomp.SyscallFilter(defaction=seccomp.ALLOW)
wx.add_rule(deny, "mmap", seccomp.Arg(2, seccomp.MASKED_EQ, PROT_WRITE | PROT_EXEC,
                                      PROT_WRITE | PROT_EXEC))
for name in ("mprotect", "pkey_mprotect"):
    wx.add_rule(deny, name, seccomp.Arg(2, seccomp.MASKED_EQ, PROT_EXEC, PROT_EXEC))
wx.add_rule(deny, "shmat", seccomp.Arg(2, seccomp.MASKED_EQ, SHM_EXEC, SHM_EXEC))
wx.load()
calls = seccomp.SyscallFilter(defaction=deny)
for name in settings["allowed"]:
    try:
        calls.add_rule(seccomp.ALLOW, name)
    except (OSError, RuntimeError, ValueError):
        pass  # a call of another architecture
calls.load()
os.execv(settings["command"][0], settings["command"])
"""

PG = {name: os.environ.get("ZR_PG_" + name, "") for name in ("HOST", "PORT", "USER", "DB",
                                                              "SOCKET")}

def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(child) for child in f.read().split()]
    except OSError:
        return []


_TRACED = re.compile(r"^\d+ +(?:<\.\.\. )?([a-z0-9_]+)(?:\(| resumed>)")


def traced_calls(log):
    """(name, line) of every system call strace saw after the last execve, the sandbox's of
    koltserver (which runs no other program)."""
    with open(log, encoding="utf-8", errors="replace") as f:
        lines = f.readlines()
    started = max(i for i, line in enumerate(lines)
                  if " execve(" in line and line.rstrip().endswith("= 0"))
    calls = []
    for line in lines[started + 1:]:
        match = _TRACED.match(line)
        if match:
            calls.append((match.group(1), line))
    return calls


class SandboxTest(unittest.TestCase):
    """koltserver serving under the unit's system-call filter and MemoryDenyWriteExecute, with a
    SQLite, a PostgreSQL and an ODBC service, so that every library it may load is loaded; strace
    sees every call, also those the filter refuses."""

    def write_ini(self, home):
        encrypt = run(kolt.koltserver_path(), "--home", home.path, "--encrypt",
                      input=(PG["USER"] or "zr") + "\n")
        user = encrypt.stdout.strip().splitlines()[-1]
        host, port = (PG["HOST"], PG["PORT"]) if PG["HOST"] else ("127.0.0.1", "1")
        database = PG["DB"] or "zr_test"
        home.add_library("Zr_Pgs.so")
        home.add_library("Zr_Odbc.so")
        sections = {
            "Publicatie": "Dll=Zr_Publicatie.so\nDriver=SQLite\nDatabase=" + home.database,
            "Pgs": "Dll=Zr_Pgs.so\nDriver=PGS\nHost=%s\nPort=%s\nDatabase=%s\nUser=%s"
                   % (host, port, database, user),
            # psqlODBC finds the test server by its socket folder (see scripts/pg).
            "Odbc": "Dll=Zr_Odbc.so\nDriver=sql\nOdbcDriver=PostgreSQL Unicode\nHost=%s\n"
                    "Port=%s\nDatabase=%s\nUser=%s" % (PG["SOCKET"] or host, port, database, user),
        }
        lines = ["[KoltServer]", "ListenAddress=127.0.0.1", "Port=%d" % home.port(),
                 "WebServicesMap=WebServices", "", "[Log]", "Level=2", "Bestand=" + home.log_file,
                 "", "[WebServices]"] + ["%s=1" % name for name in sections]
        for name, section in sections.items():
            lines += ["", "[%s]" % name, "Omschrijving=" + name, section]
        with open(os.path.join(home.path, "KOLT.INI"), "w") as ini:
            ini.write("\r\n".join(lines) + "\r\n")

    def test_koltserver_serves_and_raises_its_descriptor_limit_under_the_units_filters(self):
        unit = unit_template()
        allowed = allowed_syscalls(unit)
        tasks_max = int(dict(unit_settings(unit))["TasksMax"])
        hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
        soft = min(1024, hard // 2)
        self.assertLess(soft, hard)

        with kolt.KoltHome(log_level=2) as home:
            self.write_ini(home)
            trace = os.path.join(home.path, "strace.log")
            program = kolt.koltserver_path()
            settings = json.dumps({"soft": soft, "allowed": sorted(allowed),
                                   "command": [program, "--home", home.path]})
            with open(os.path.join(home.path, "koltserver.err"), "wb") as stderr:
                # LeakSanitizer cannot run under ptrace: a sanitizer build would end with its
                # fatal error instead of koltserver's own exit code.
                asan = (os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
                tracer = subprocess.Popen(["strace", "-f", "-qq", "-o", trace, sys.executable,
                                           "-c", SANDBOX, settings],
                                          stdout=subprocess.DEVNULL, stderr=stderr,
                                          env=dict(os.environ, ASAN_OPTIONS=asan))
            pid = None
            try:
                pid = self.traced_child(tracer, program)
                self.wait_for_listening(tracer, home.port())
                server = kolt.KoltServer(home)
                self.assertEqual(kolt.processing_code(server.lijst("2009-01-01", "2009-01-31")),
                                 "0")
                with concurrent.futures.ThreadPoolExecutor(30) as pool:
                    documents = list(pool.map(lambda _: server.lijst("2009-01-01", "2009-12-31"),
                                              range(30)))
                self.assertEqual({kolt.processing_code(d) for d in documents}, {"0"})
                health = {path: server.get(path).status
                          for path in ("/health", "/Zr_Pgs/health", "/Zr_Odbc/health")}
                threads = len(os.listdir("/proc/%d/task" % pid))
                with open("/proc/%d/maps" % pid) as f:
                    maps = f.read()
            finally:
                for process in [pid] if pid is not None else children(tracer.pid):
                    try:
                        os.kill(process, signal.SIGTERM)
                    except ProcessLookupError:
                        pass
                try:
                    tracer.wait(60)
                except subprocess.TimeoutExpired:
                    tracer.kill()
                    tracer.wait()
            with open(os.path.join(home.path, "koltserver.err"), encoding="utf-8",
                      errors="replace") as f:
                errors = f.read()
            self.assertEqual(tracer.returncode, 0, errors[-2000:])
            self.assertIn("file descriptor limit %d," % hard, errors)

            self.assertEqual(health["/health"], 200)
            if PG["HOST"]:
                self.assertEqual(health, {"/health": 200, "/Zr_Pgs/health": 200,
                                          "/Zr_Odbc/health": 200}, errors[-2000:])
            for library in ("libstdc++.so", "libsqlite3.so", "libpq.so", "libodbc.so",
                            "psqlodbcw.so", "libproj.so"):
                self.assertIn(library, maps)
            # The service and its drivers start a few dozen threads, far from the unit's bound.
            self.assertLessEqual(threads, tasks_max // 4)

            calls = traced_calls(trace)
            self.assertGreater(len(calls), 1000)
            refused = {name for name, _ in calls} - allowed
            # SQLite gives a new journal the database's owner only when it runs as root, which
            # the unit never does.
            if os.geteuid() == 0:
                refused.discard("fchown")
            self.assertEqual(refused, set())
            # Nothing asked for memory that MemoryDenyWriteExecute refuses.
            for name, line in calls:
                protection = re.search(r"PROT_[A-Z_|]+", line)
                flags = protection.group(0).split("|") if protection else []
                if name == "mmap":
                    self.assertFalse("PROT_WRITE" in flags and "PROT_EXEC" in flags, line)
                elif name in ("mprotect", "pkey_mprotect"):
                    self.assertNotIn("PROT_EXEC", flags, line)
            raised = [line for name, line in calls
                      if name == "prlimit64" and "RLIMIT_NOFILE, {rlim_cur=" in line]
            self.assertTrue(raised and raised[0].rstrip().endswith("= 0"), raised)

    def traced_child(self, tracer, program):
        """The process id of koltserver under strace (strace starts probes of its own first)."""
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            for child in children(tracer.pid):
                try:
                    if os.path.realpath("/proc/%d/exe" % child) == os.path.realpath(program):
                        return child
                except OSError:
                    pass
            if tracer.poll() is not None:
                self.fail("strace ended with %d" % tracer.returncode)
            time.sleep(0.05)
        self.fail("strace did not start koltserver")

    def wait_for_listening(self, tracer, port):
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if tracer.poll() is not None:
                self.fail("koltserver under the filters ended with %d" % tracer.returncode)
            try:
                with socket.create_connection(("127.0.0.1", port), timeout=0.5):
                    return
            except OSError:
                time.sleep(0.1)
        self.fail("koltserver under the filters did not listen")


# Runs a command in a mount namespace of its own in which /etc, /opt, /var/log, /var/lib and the
# systemd unit folder are copies under $1: dpkg and the package's scripts work there on real
# files with the real adduser and deluser, and nothing of this machine changes. A tmpfs over /run
# hides a running systemd, so the scripts reload none.
NAMESPACE = r"""
set -eu
root=$1; shift
mount -t tmpfs zr-run /run
for folder in etc opt var/log var/lib usr/lib/systemd/system; do
  mount --bind "$root/$folder" "/$folder"
done
exec "$@"
"""


def can_unshare():
    if os.geteuid() != 0 or not shutil.which("unshare"):
        return False
    return subprocess.run(["unshare", "--mount", "true"], capture_output=True).returncode == 0


@unittest.skipUnless(can_unshare(), "needs root and a mount namespace")
class PurgeTest(unittest.TestCase):
    """The package installed, removed and purged by dpkg in a mount namespace (see NAMESPACE):
    a purge takes away the user, the group, the log folder and the conffiles, and keeps a state
    folder that holds a database."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="zr-purge-")
        out = os.path.join(cls.work, "package")
        run("cpack", "-G", "DEB", "--config", os.path.join(build_dir(), "CPackConfig.cmake"),
            "-B", out)
        cls.package = [os.path.join(out, name) for name in os.listdir(out)
                       if name.endswith(".deb")][0]
        cls.root = os.path.join(cls.work, "root")
        for folder in ("etc", "opt", "var/log", "var/lib", "usr/lib/systemd"):
            os.makedirs(os.path.join(cls.root, folder), exist_ok=True)
        os.rmdir(os.path.join(cls.root, "etc"))
        run("cp", "-a", "/etc", os.path.join(cls.root, "etc"))
        run("cp", "-a", "/var/lib/dpkg", os.path.join(cls.root, "var/lib/dpkg"))
        run("cp", "-a", "/usr/lib/systemd/system", os.path.join(cls.root, "usr/lib/systemd"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def inside(self, *command):
        return run("unshare", "--mount", "--propagation", "private", "sh", "-c", NAMESPACE,
                   "namespace", self.root, *command)

    def path(self, relative):
        return os.path.join(self.root, relative)

    def account(self, database, name):
        with open(self.path("etc/" + database), encoding="utf-8") as f:
            return [line for line in f if line.startswith(name + ":")]

    def test_purge_removes_what_the_package_made_and_keeps_a_state_folder_with_a_database(self):
        if subprocess.run(["getent", "passwd", "koltserver"], capture_output=True).returncode == 0:
            self.skipTest("this machine has a koltserver user of its own")
        state = self.path("var/lib/koltserver")
        logs = self.path("var/log/koltserver")
        made = ("opt/koltserver/KOLT.INI", "etc/logrotate.d/koltserver",
                "usr/lib/systemd/system/koltserver.service")

        self.inside("dpkg", "--install", self.package)
        self.assertEqual(len(self.account("passwd", "koltserver")), 1)
        self.assertEqual(len(self.account("group", "koltserver")), 1)
        self.assertTrue(os.path.isdir(logs))
        for relative in made:
            self.assertTrue(os.path.isfile(self.path(relative)), relative)
        # What a running service leaves: its log, and the SQLite database an operator put into
        # the state folder systemd made.
        with open(os.path.join(logs, "Zr_Publicatie.log"), "w") as f:
            f.write("12:00:00 ! Created New Log File\r\n")
        os.makedirs(state)
        with open(os.path.join(state, "zaro.db"), "w") as f:
            f.write("database")

        removed = self.inside("dpkg", "--remove", "koltserver")
        self.assertNotIn("/var/lib/koltserver", removed.stdout)
        self.assertEqual(len(self.account("passwd", "koltserver")), 1)
        self.assertTrue(os.path.isfile(os.path.join(logs, "Zr_Publicatie.log")))
        self.assertTrue(os.path.isfile(self.path("opt/koltserver/KOLT.INI")))

        purged = self.inside("dpkg", "--purge", "koltserver")
        self.assertIn("koltserver: /var/lib/koltserver is kept", purged.stdout)
        self.assertEqual(self.account("passwd", "koltserver"), [])
        self.assertEqual(self.account("group", "koltserver"), [])
        self.assertEqual(self.account("shadow", "koltserver"), [])
        self.assertFalse(os.path.exists(logs))
        for relative in made:
            self.assertFalse(os.path.exists(self.path(relative)), relative)
        self.assertFalse(os.path.exists(self.path("opt/koltserver")))
        with open(os.path.join(state, "zaro.db")) as f:
            self.assertEqual(f.read(), "database")

        # An empty state folder is the package's own leftover: it goes without a word.
        os.remove(os.path.join(state, "zaro.db"))
        self.inside("dpkg", "--install", self.package)
        purged = self.inside("dpkg", "--purge", "koltserver")
        self.assertNotIn("/var/lib/koltserver", purged.stdout)
        self.assertFalse(os.path.exists(state))
        self.assertEqual(self.account("passwd", "koltserver"), [])
        # This machine's own accounts were never touched.
        self.assertNotEqual(
            subprocess.run(["getent", "passwd", "koltserver"], capture_output=True).returncode, 0)


if __name__ == "__main__":
    unittest.main()

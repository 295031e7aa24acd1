"""The installed service: `cmake --install` under one home, the systemd unit, the logrotate
snippet and the Debian package built by cpack."""

import configparser
import os
import shutil
import stat
import subprocess
import tempfile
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


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.stage = tempfile.mkdtemp(prefix="zr-install-")
        run("cmake", "--install", build_dir(), "--prefix", HOME,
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


if __name__ == "__main__":
    unittest.main()

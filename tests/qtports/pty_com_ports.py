#!/usr/bin/env python3
"""COM ports of a Wine prefix on pseudo-terminals, for the Windows tests under Wine.

usage: pty_com_ports.py DOSDEVICES FOLDER NAME...

Makes one pseudo-terminal for each NAME (such as com3) and maps DOSDEVICES/NAME to its port end, so a
Windows program under Wine opens NAME (COM3, \\\\.\\COM3) as a serial port. Everything written to a port
is added to FOLDER/received-NAME (not NAME.received: Windows takes "COM3.anything" for the device). FOLDER/ready appears once the ports are mapped; the ports go again, links
removed, once FOLDER/stop exists or FOLDER is gone (or after two minutes, the tests' own limit), and then
FOLDER/stopped appears. FOLDER/unplug-NAME unplugs that one port: both ends of its pseudo-terminal are
closed, as a USB serial device that goes away, and FOLDER/unplugged-NAME appears. The standard streams are let go at once: a test runner waiting for the end of the
test's output must not wait for this program too.
"""
import os
import select
import sys
import time
import tty


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    dosdevices, folder, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    devnull = os.open(os.devnull, os.O_RDWR)
    for stream in (0, 1, 2):
        os.dup2(devnull, stream)
    ports = {}
    try:
        for name in names:
            master, slave = os.openpty()
            tty.setraw(master)
            tty.setraw(slave)
            link = os.path.join(dosdevices, name)
            if os.path.lexists(link):
                os.unlink(link)
            os.symlink(os.ttyname(slave), link)
            # The port end stays open here too: the master then never reads a hang-up between the opens.
            ports[master] = (name, slave, link)
        open(os.path.join(folder, "ready"), "w").close()
        stop = os.path.join(folder, "stop")
        deadline = time.monotonic() + 120
        while os.path.isdir(folder) and not os.path.exists(stop) and time.monotonic() < deadline:
            for master, (name, slave, link) in list(ports.items()):
                if os.path.exists(os.path.join(folder, "unplug-" + name)):
                    if os.path.lexists(link):
                        os.unlink(link)
                    os.close(slave)
                    os.close(master)
                    del ports[master]
                    open(os.path.join(folder, "unplugged-" + name), "w").close()
            readable, _, _ = select.select(list(ports), [], [], 0.02)
            for master in readable:
                data = os.read(master, 4096)
                with open(os.path.join(folder, "received-" + ports[master][0]), "ab") as out:
                    out.write(data)
    finally:
        for master, (name, slave, link) in ports.items():
            if os.path.lexists(link):
                os.unlink(link)
            os.close(slave)
            os.close(master)
        if os.path.isdir(folder):
            open(os.path.join(folder, "stopped"), "w").close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

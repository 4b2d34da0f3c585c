#!/usr/bin/env python3
"""Sends USB device events as udevd does: libudev-format messages to
netlink group 2 (the "udev" source), which every libudev monitor of this
network namespace receives. Run it as root, inside a network namespace of
the test's own, so nothing outside sees the events.

  uevent_send.py [--count N] [--gap-ms MS] ACTION VENDOR PRODUCT DEVPATH

ACTION is add or remove; VENDOR and PRODUCT are four hexadecimal digits.
With --count, DEVPATH gets the event's number appended. Prints the
monotonic time of the first message sent, in seconds.
"""

import argparse
import socket
import struct
import time

NETLINK_KOBJECT_UEVENT = 15
UDEV_GROUP = 2
MAGIC = 0xFEEDCAFE
HEADER_SIZE = 40


def murmur_hash2(data: bytes, seed: int = 0) -> int:
    """MurmurHash2, 32 bits, as libudev hashes subsystem and device type."""
    m = 0x5BD1E995
    mask = 0xFFFFFFFF
    h = (seed ^ len(data)) & mask
    whole = len(data) - len(data) % 4
    for i in range(0, whole, 4):
        k = struct.unpack_from("<I", data, i)[0]
        k = (k * m) & mask
        k ^= k >> 24
        k = (k * m) & mask
        h = (h * m) & mask
        h ^= k
    rest = data[whole:]
    if len(rest) >= 3:
        h ^= rest[2] << 16
    if len(rest) >= 2:
        h ^= rest[1] << 8
    if rest:
        h ^= rest[0]
        h = (h * m) & mask
    h ^= h >> 13
    h = (h * m) & mask
    h ^= h >> 15
    return h


def message(action: str, vendor: str, product: str, devpath: str, seqnum: int) -> bytes:
    properties = [
        ("ACTION", action),
        ("DEVPATH", devpath),
        ("SUBSYSTEM", "usb"),
        ("DEVTYPE", "usb_device"),
        ("SEQNUM", str(seqnum)),
        ("PRODUCT", "%x/%x/100" % (int(vendor, 16), int(product, 16))),
        ("ID_VENDOR_ID", vendor),
        ("ID_MODEL_ID", product),
        ("USEC_INITIALIZED", "1"),
    ]
    body = b"".join(("%s=%s" % kv).encode() + b"\0" for kv in properties)
    header = b"libudev\0" + struct.pack(">I", MAGIC)
    header += struct.pack("=III", HEADER_SIZE, HEADER_SIZE, len(body))
    header += struct.pack(">II", murmur_hash2(b"usb"), murmur_hash2(b"usb_device"))
    header += struct.pack(">II", 0, 0)
    assert len(header) == HEADER_SIZE
    return header + body


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--count", type=int, default=0)
    parser.add_argument("--gap-ms", type=float, default=0)
    parser.add_argument("action", choices=["add", "remove"])
    parser.add_argument("vendor")
    parser.add_argument("product")
    parser.add_argument("devpath")
    args = parser.parse_args()

    sock = socket.socket(socket.AF_NETLINK, socket.SOCK_DGRAM, NETLINK_KOBJECT_UEVENT)
    sock.bind((0, 0))
    first = None
    paths = [args.devpath] if args.count == 0 else ["%s%d" % (args.devpath, i) for i in range(args.count)]
    for number, path in enumerate(paths):
        if number and args.gap_ms:
            time.sleep(args.gap_ms / 1000)
        data = message(args.action, args.vendor, args.product, path, 1000 + number)
        if first is None:
            first = time.monotonic()
        sock.sendto(data, (0, UDEV_GROUP))
    sock.close()
    print("%.6f" % first)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Prints what mido, an independent reader, finds in a Standard MIDI file, as JSON.

Times are absolute ticks; channels count from 1; a note is paired with the next note-off
(or note-on at velocity 0) of the same channel and pitch.
"""
import json
import sys

import mido


def summarise_track(track):
    tick = 0
    summary = {"name": None, "names": [], "tempos": [], "timeSignatures": [], "notes": [], "end": None}
    pending = {}

    for message in track:
        tick += message.time

        if message.type == "track_name":
            summary["names"].append(message.name)
            if summary["name"] is None:
                summary["name"] = message.name
        elif message.type == "set_tempo":
            summary["tempos"].append([tick, message.tempo])
        elif message.type == "time_signature":
            summary["timeSignatures"].append([tick, message.numerator, message.denominator,
                                              message.clocks_per_click, message.notated_32nd_notes_per_beat])
        elif message.type == "end_of_track":
            summary["end"] = tick
        elif message.type == "note_on" and message.velocity > 0:
            note = {"tick": tick, "channel": message.channel + 1, "note": message.note,
                    "velocity": message.velocity, "length": None}
            pending.setdefault((message.channel, message.note), []).append(note)
            summary["notes"].append(note)
        elif message.type in ("note_off", "note_on"):
            waiting = pending.get((message.channel, message.note))
            if waiting:
                note = waiting.pop(0)
                note["length"] = tick - note["tick"]

    return summary


def main():
    midi_file = mido.MidiFile(sys.argv[1], charset="utf-8")
    print(json.dumps({"type": midi_file.type,
                      "ticksPerBeat": midi_file.ticks_per_beat,
                      "tracks": [summarise_track(track) for track in midi_file.tracks]}))


if __name__ == "__main__":
    main()

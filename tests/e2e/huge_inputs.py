#!/usr/bin/env python3
"""The huge inputs a user may hand the player, made in one folder for the freeze benchmark and the
whole-program test alike:
  one.wav            a 2 s tone every listed file links to
  zero/zero.mp3      200 MB of zeros named .mp3
  cue/big.cue        a CUE sheet of CUE_FILES FILE lines, one linked file each
  folder/            FOLDER_FILES linked files, track000000.wav on
  list/long.m3u      the first LIST_PLAYABLE files of folder/, then LIST_LINES entries of files that
                     do not exist (a list from another machine)
usage: huge_inputs.py DIR CUE_FILES FOLDER_FILES LIST_LINES LIST_PLAYABLE"""
import os
import subprocess
import sys


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    root = sys.argv[1]
    cue_files, folder_files, list_lines, list_playable = map(int, sys.argv[2:])
    for sub in ('zero', 'cue', 'folder', 'list'):
        os.makedirs(os.path.join(root, sub), exist_ok=True)
    with open(os.path.join(root, 'zero', 'zero.mp3'), 'wb') as f:
        f.truncate(200 * 1024 * 1024)
    subprocess.run(['sox', '-n', '-r', '44100', '-c', '2', os.path.join(root, 'one.wav'),
                    'synth', '2', 'sine', '440', 'gain', '-9'], check=True)
    with open(os.path.join(root, 'cue', 'big.cue'), 'w') as f:
        f.write('PERFORMER "Band"\nTITLE "Big"\n')
        for i in range(cue_files):
            os.symlink('../one.wav', os.path.join(root, 'cue', 'part%05d.wav' % i))
            f.write('FILE "part%05d.wav" WAVE\n  TRACK %02d AUDIO\n    INDEX 01 00:00:00\n' % (i, i % 99 + 1))
    for i in range(folder_files):
        os.symlink('../one.wav', os.path.join(root, 'folder', 'track%06d.wav' % i))
    with open(os.path.join(root, 'list', 'long.m3u'), 'w') as f:
        for i in range(min(list_playable, folder_files)):
            f.write('%s/folder/track%06d.wav\n' % (root, i))
        for i in range(list_lines):
            f.write('/srv/music/folder%04d/track%07d.mp3\n' % (i // 1000, i))


if __name__ == '__main__':
    main()

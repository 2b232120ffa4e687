#!/bin/bash
# A film of series-render as a Slurm array job: every task of the array makes its own share of
# the frames, into one folder that all the nodes see, each frame's file the one a single run of
# the whole film would write. The script's arguments are series-render's:
#
#   sbatch --array=0-15 dist/cluster/film.sbatch --frames 3000 --size 4096 --output film/f%05d.png
#
# The array's indices must be consecutive (no :STEP); series-render refuses others, since the
# share of a task is worked out from its place in the array.
#
# Each task is given one processor unless the job asks for more: say how many a task should
# have at submission, by the nodes' size (sbatch --cpus-per-task=32 ...). Where the cluster holds
# a task to its processors (TaskPlugin task/affinity or task/cgroup), series-render starts one
# worker process for each of them; elsewhere it starts one for every processor of the node.
#SBATCH --job-name=series-film
#SBATCH --ntasks=1
#SBATCH --output=series-film-%A_%a.out

# The renderer: series-render on the nodes' PATH, or the one named at submission, which sbatch
# passes on to the task with the rest of the environment:
#   SERIES_RENDER=/opt/series/bin/series-render sbatch --array=0-15 dist/cluster/film.sbatch ...
SERIES_RENDER=${SERIES_RENDER:-series-render}

# exec, so that the task's exit status is the renderer's: 0 when its frames are all written, 2
# for a command line it refuses (a retry cannot help), 75 for a failure that a retry may mend
# (a full disk or quota, a worker ended from outside), 1 for any other. With --requeue, Slurm
# puts a task back in the queue when its node fails, but not for its status alone: where
# slurm.conf has RequeueExit=75 it requeues a task that ended with 75 by itself, elsewhere rerun
# it by hand (scontrol requeue JOB_TASK). Submitted with --skip-existing, a rerun keeps the frames
# the first run finished and makes the rest.
exec "$SERIES_RENDER" "$@" --shard slurm
